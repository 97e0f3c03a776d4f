/*
 * Turns a HistoryRecord into one CSV line of the history file, and builds the texts that tell the
 * user and the error log where the history is kept. history_line writes the fields in the order of
 * kColumns, each through csv_field, which keeps spreadsheet formulas out and quotes where needed.
 * history_place_details and history_unwritten_log_line read a RecordWrite and say whether the
 * record went in, waits in the pending file, or is not kept anywhere.
 */
#include "upload/update_history.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "text/path_text.h"
#include "text/utf8_text.h"

namespace r462xe {

namespace {
// Every line, the header included, ends in CR LF, so header and record can be appended one after
// the other with nothing added between them.
constexpr const char* kLineEnd = "\r\n";

// The columns, in their order; history_line writes the fields in the same order.
constexpr std::array kColumns = {
    "Time",          "Program version", "Port",          "Device",        "Model",
    "Serial number", "Version before",  "Version after", "Image",         "Image SHA-256",
    "Outcome",       "Detail",          "Blocks sent",   "Blocks resent", "Duration (s)"};

// The outcome's words in the file.
const char* outcome_text(AttemptOutcome outcome) {
    // A value outside the enum leaves the Outcome field empty.
    switch (outcome) {
        case AttemptOutcome::Updated:
            return "updated";
        case AttemptOutcome::PowerCycleAsked:
            return "power cycle asked";
        case AttemptOutcome::Refused:
            return "refused";
        case AttemptOutcome::BrokenOff:
            return "broken off";
    }
    return "";
}

// Pads to two digits: 9 gives "09" and 0 gives "00"; a value above 99, such as 123, is written
// whole.
std::string two_digits(int value) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%02d", value);
    return text.data();
}

// What may lead a field that a spreadsheet takes for a formula: its signs, and a TAB or a carriage
// return, which a spreadsheet may skip before one.
constexpr std::string_view kFormulaLeads = "=+-@\t\r";

// The apostrophe is added before the quoting test, so a field that needs both is quoted around it:
// -5, "x" becomes "'-5, ""x""" with each inner quote doubled.
std::string csv_field(std::string field) {
    if (!field.empty() && kFormulaLeads.find(field.front()) != std::string_view::npos)
        field.insert(0, 1, '\'');
    const bool quoted = field.find_first_of(",\"\r\n") != std::string::npos ||
                        (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quoted) return field;
    std::string text = "\"";
    for (char c : field) {
        if (c == '"') text += '"';
        text += c;
    }
    return text + "\"";
}

// The file is UTF-8, as spreadsheets and scripts read CSV today, as are the fields.
std::string csv_line(const std::vector<std::string>& fields) {
    std::string line;
    for (const auto& field : fields) line += (line.empty() ? "" : ",") + csv_field(field);
    return line + kLineEnd;
}

// A negative duration is written as 0.0; 12.36 seconds gives "12.4".
std::string seconds_text(double seconds) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.1f", seconds < 0 ? 0.0 : seconds);
    return text.data();
}

// The file after a blank, or nothing where the system names no folder for it.
std::string named(const std::filesystem::path& file) {
    // An empty path is what history_file_in gives when there is no state folder, so the texts then
    // name no place instead of an empty one.
    if (file.empty()) return "";
    return " " + path_text(file, std::string(kHistoryFolderName) + "/" + kHistoryFileName);
}

std::string pending_named(const std::filesystem::path& pending) {
    return path_text(pending,
                     std::string(kHistoryFolderName) + "/" + kHistoryFileName + ".pending");
}
}  // namespace

// The reason is followed by " before the update ended", and the result becomes the detail of a
// broken-off record.
std::string broken_off_detail(const std::string& why) {
    return why + " before the update ended";
}

std::string iso8601_text(const LocalTime& time) {
    // The sign is taken from the offset and its size is split into hours and minutes: -330 gives
    // "-05:30", 60 gives "+01:00", and 0 gives "+00:00".
    const int offset = std::abs(time.utc_offset_minutes);
    return std::to_string(time.year) + "-" + two_digits(time.month) + "-" + two_digits(time.day) +
           "T" + two_digits(time.hour) + ":" + two_digits(time.minute) + ":" +
           two_digits(time.second) + (time.utc_offset_minutes < 0 ? "-" : "+") +
           two_digits(offset / 60) + ":" + two_digits(offset % 60);
}

// The header comes straight from kColumns, so a column added there needs its field at the same
// place in history_line.
std::string history_header_line() {
    return csv_line(std::vector<std::string>(kColumns.begin(), kColumns.end()));
}

std::string history_line(const HistoryRecord& record) {
    return csv_line({iso8601_text(record.started), record.program_version,
                     record.port == 0 ? "" : "COM" + std::to_string(record.port), record.device,
                     utf8_from_latin1(record.model), utf8_from_latin1(record.serial),
                     utf8_from_latin1(record.version_before),
                     utf8_from_latin1(record.version_after), record.image, record.image_sha256,
                     outcome_text(record.outcome), record.detail,
                     std::to_string(record.blocks_sent), std::to_string(record.blocks_resent),
                     seconds_text(record.duration_seconds)});
}

std::string version_change_details(const std::string& before_bytes,
                                   const std::string& after_bytes) {
    const std::string before = utf8_from_latin1(before_bytes);
    const std::string after = utf8_from_latin1(after_bytes);
    // An empty before-version counts as the meter having answered from its update mode at the
    // press, so it is not compared with the new one.
    if (before.empty())
        return "Version: " + after + " (before: the meter was in its update mode)\n";
    // The same version twice, such as V3.05, gives a line saying it was V3.05 before and after and
    // that the version did not change.
    if (before == after)
        return "Version: " + after + " before and after: " + kVersionUnchanged + ".\n";
    return "Version: " + before + " -> " + after + "\n";
}

// There are three cases, decided by the RecordWrite: the record is written; it is not written but
// waits in the pending file; or it is in neither file.
std::string history_place_details(const std::filesystem::path& file, const RecordWrite& write) {
    if (write.why_unwritten.empty()) return "Update history:" + named(file) + "\n";
    if (!write.kept_aside_in.empty())
        return "This update is not in the update history" + named(file) +
               " yet: " + write.why_unwritten + ". It waits in " +
               pending_named(write.kept_aside_in) +
               " and goes into the history with the next record that the history takes.\n";
    // Neither the history nor its pending file took the record, so only the reason is given.
    return "This update is not in the update history" + named(file) + ": " + write.why_unwritten +
           ".\n";
}

std::string history_unwritten_log_line(const std::filesystem::path& file,
                                       const RecordWrite& write) {
    const std::string line =
        "update history" + named(file) + " not written (" + write.why_unwritten + "): this update ";
    if (!write.kept_aside_in.empty())
        return line + "waits in " + pending_named(write.kept_aside_in) + " for the history";
    return line + "is not in it";
}

// An empty state folder gives an empty path, which every text here then leaves out.
std::filesystem::path history_file_in(const std::filesystem::path& state_folder) {
    if (state_folder.empty()) return {};
    return state_folder / kHistoryFolderName / kHistoryFileName;
}

}  // namespace r462xe
