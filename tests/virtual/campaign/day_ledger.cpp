/*
 * Replays every port's wire records in the order they were written and keeps, per port, what the
 * window could have learned: whether its meter identified itself since the last search or pick,
 * whether it answered in this window, and whether its last answer came from update mode. Tests
 * report meters, switching and cable events, windows, searches and picks as they happen; the four
 * check methods then compare the window's state against that knowledge and append a RuleBreak for
 * each rule broken. Knowledge is brought up to date only through read_wire, which also runs inside
 * window_started and each search or pick.
 */
#include "day_ledger.h"

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <sstream>

#include "rig/csv_fields.h"
#include "serial/port_numbers.h"

namespace r462xe::campaign {

namespace {

// The line's speeds and the update command, as the meter's side of the line describes them.
constexpr int kNormalBaud = 9600;
constexpr int kUpdateBaud = 19200;
constexpr char kMask = 0x6B;
const std::string kUpdateCommand = "UPGR 1\r\n";
const std::string kLeaveCommand = "UPGR 0\r\n";

// XOR with the same mask is its own inverse, so applying it byte by byte yields the form an
// update-speed write carries and lets the checks search raw bytes for it.
std::string masked_by_hand(std::string text) {
    for (char& c : text) c = static_cast<char>(c ^ kMask);
    return text;
}

// Formats a time for break texts, for example 1.5 becomes " at 1.500 s".
std::string at_time(double time) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(3) << " at " << time << " s";
    return out.str();
}

}  // namespace

const char* rule_letter(Rule rule) {
    switch (rule) {
        case Rule::offer:
            return "(a)";
        case Rule::command:
            return "(b)";
        case Rule::record:
            return "(c)";
        case Rule::success:
            return "(d)";
    }
    // Reached only for a value outside the four enumerators.
    return "?";
}

// Returns 0 unless the entry starts with "COM"; otherwise reads the digits that follow, so "COM12
// extra" gives 12 and "COMX" gives 0.
int listed_port(const std::string& entry) {
    if (entry.rfind("COM", 0) != 0) return 0;
    int port = 0;
    for (std::size_t i = 3; i < entry.size() && std::isdigit(static_cast<unsigned char>(entry[i]));
         ++i) {
        port = port * 10 + (entry[i] - '0');
    }
    return port;
}

void Ledger::meter_added(int port, const sim::Meter& meter, const std::string& model,
                         const std::string& serial) {
    // Adding a meter on a port already used replaces the earlier entry and counts the new meter as
    // switched on.
    meters_[port] = {&meter, model, serial, true};
}

void Ledger::switched(int port, bool on) {
    // at throws if no meter was added on that port.
    meters_.at(port).on = on;
}

void Ledger::cable(int port, bool plugged) {
    // Events are stamped with the world's time; plugged_at relies on them arriving in time order.
    cable_[port].emplace_back(world_.now(), plugged);
}

bool Ledger::meter_on(int port) const {
    const auto found = meters_.find(port);
    return found != meters_.end() && found->second.on;
}

// A port with no cable events counts as plugged; otherwise the last event at or before the time
// wins: pulled at 10 s and plugged at 20 s gives false at 15 s and true at 20 s.
bool Ledger::plugged_at(int port, double time) const {
    const auto found = cable_.find(port);
    if (found == cable_.end()) return true;
    bool plugged = true;
    for (const auto& [when, now_plugged] : found->second) {
        if (when > time) break;
        plugged = now_plugged;
    }
    return plugged;
}

std::string Ledger::describe(int port) const {
    std::string text = "COM" + std::to_string(port) + ": ";
    const auto meter = meters_.find(port);
    if (meter == meters_.end()) {
        text += "no meter";
    } else {
        text += meter->second.serial + (meter->second.on ? " on" : " off");
    }
    if (!plugged_at(port, world_.now())) text += ", cable pulled";
    const auto known = lines_.find(port);
    if (known != lines_.end()) {
        const LineKnowledge& line = known->second;
        text += line.identified_since_mark ? ", identified since the last search or pick" : "";
        text += line.identified_in_window ? ", answered in this window" : "";
        text += line.last_answer_in_update_mode ? ", last answer from its update mode" : "";
    }
    return text;
}

// Writes left from the closed window are read with their breaks thrown away, so records_read moves
// past them and the new window is judged only on its own writes; every other field of each line
// starts afresh.
void Ledger::window_started() {
    std::vector<RuleBreak> earlier;  // the last window's, read and told already
    read_wire(earlier);
    for (auto& [port, line] : lines_) line = {.records_read = line.records_read};
    last_command_port_ = 0;
    update_mode_heard_ = false;
    last_mark_was_pick_ = false;
}

void Ledger::search() {
    mark();
    last_mark_was_pick_ = false;
}

void Ledger::pick() {
    mark();
    last_mark_was_pick_ = true;
}

// Reading first credits answers heard before this search or pick to the old mark, and only then
// are the identifications cleared.
void Ledger::mark() {
    std::vector<RuleBreak> earlier;
    read_wire(earlier);
    for (auto& [port, line] : lines_) line.identified_since_mark = false;
}

void Ledger::read_wire(std::vector<RuleBreak>& breaks) {
    // The writes on all lines in the order they were made: what the window heard on one port
    // tells what it may do on another.
    struct Write {
        int port;
        const sim::WireRecord* record;
    };
    std::vector<Write> writes;
    for (int port = kFirstPortNumber; port <= kLastPortNumber; ++port) {
        const sim::VirtualLine* line = world_.port.line(port);
        if (line == nullptr) continue;
        LineKnowledge& known = lines_[port];
        // records_read advances past each record, so each record is read exactly once across all
        // calls.
        for (; known.records_read < line->wire().size(); ++known.records_read)
            writes.push_back({port, &line->wire()[known.records_read]});
    }
    // stable_sort keeps one port's writes in their own order when times are equal.
    std::stable_sort(writes.begin(), writes.end(), [](const Write& a, const Write& b) {
        return a.record->time < b.record->time;
    });
    for (const Write& write : writes) read_write(write.port, *write.record, breaks);
}

void Ledger::read_write(int port, const sim::WireRecord& write, std::vector<RuleBreak>& breaks) {
    LineKnowledge& known = lines_[port];
    if (write.from_host) {
        if (write.baud == kUpdateBaud &&
            write.bytes.find(masked_by_hand(kLeaveCommand)) != std::string::npos) {
            update_mode_heard_ = false;
        }
        const bool plain =
            write.baud == kNormalBaud && write.bytes.find(kUpdateCommand) != std::string::npos;
        const bool masked = write.baud == kUpdateBaud &&
                            write.bytes.find(masked_by_hand(kUpdateCommand)) != std::string::npos;
        if (!plain && !masked) return;
        // Set even when the command breaks a rule, because check_success judges the last command
        // sent, whatever its fate.
        last_command_port_ = port;
        if (!known.identified_in_window) {
            breaks.push_back({Rule::command,
                              std::string(plain ? "plain" : "masked") + " update command to COM" +
                                  std::to_string(port) + at_time(write.time) +
                                  ", where no meter identified itself in this window (" +
                                  describe(port) + ")",
                              masked && update_mode_heard_ && last_mark_was_pick_});
        }
        return;
    }
    // An answer counts only from the meter that sits there, through a cable that is in.
    const auto meter = meters_.find(port);
    // Answers on a port with no meter, or sent while its cable was out, teach the window nothing.
    if (meter == meters_.end() || !plugged_at(port, write.time)) return;
    if (write.baud == kUpdateBaud) {
        // Any answer at update speed counts as an identification, without checking its bytes.
        known.identified_in_window = true;
        known.last_answer_in_update_mode = true;
        update_mode_heard_ = true;
        return;
    }
    known.last_answer_in_update_mode = false;
    // The model and serial must appear between commas in the answer, for example ",M,S," for model
    // M and serial S.
    const std::string identity = "," + meter->second.model + "," + meter->second.serial + ",";
    if (write.bytes.find(identity) != std::string::npos) {
        known.identified_since_mark = true;
        known.identified_in_window = true;
    }
}

void Ledger::check_offer(bool upload_enabled, const std::string& listed,
                         std::vector<RuleBreak>& breaks) const {
    // A disabled button can never break the offer rule.
    if (!upload_enabled) return;
    const int port = listed_port(listed);
    if (port == 0) {
        breaks.push_back(
            {Rule::offer, "\"Upload Firmware\" enabled with no port listed (\"" + listed + "\")"});
        return;
    }
    const auto known = lines_.find(port);
    // An offer is allowed after an identification since the last mark or when the port last
    // answered from update mode.
    if (known != lines_.end() &&
        (known->second.identified_since_mark || known->second.last_answer_in_update_mode)) {
        return;
    }
    breaks.push_back({Rule::offer,
                      "\"Upload Firmware\" enabled for COM" + std::to_string(port) +
                          ", where no meter identified itself since the last search or pick (" +
                          describe(port) + ")",
                      update_mode_heard_ && last_mark_was_pick_});
}

void Ledger::check_records(const std::vector<std::string>& records, std::size_t first,
                           std::vector<RuleBreak>& breaks) const {
    for (std::size_t i = first; i < records.size(); ++i) {
        const auto fields = testing::csv_fields(records[i]);
        // A record with the wrong number of fields breaks the rule and is not checked further.
        if (fields.size() != testing::kHistoryColumns) {
            breaks.push_back({Rule::record, "a record of " + std::to_string(fields.size()) +
                                                " fields: " + records[i]});
            continue;
        }
        const std::string& model = fields[testing::kModel];
        const std::string& serial = fields[testing::kSerial];
        // A record with both model and serial empty names no meter and is skipped.
        if (model.empty() && serial.empty()) continue;
        const int port = listed_port(fields[testing::kPort]);
        const auto meter = meters_.find(port);
        const auto known = lines_.find(port);
        // The record must name the meter that sits on its port, and that meter must have
        // identified itself since the last search or pick.
        const bool names_its_meter = meter != meters_.end() && meter->second.model == model &&
                                     meter->second.serial == serial && known != lines_.end() &&
                                     known->second.identified_since_mark;
        if (!names_its_meter) {
            breaks.push_back({Rule::record, "the record for " + fields[testing::kPort] + " names " +
                                                model + " " + serial + " (" + describe(port) +
                                                "): " + records[i]});
        }
    }
}

void Ledger::check_success(const std::string& image, std::vector<RuleBreak>& breaks) const {
    // Zero means no update command was seen since the window started.
    const int port = last_command_port_;
    if (port == 0) {
        breaks.push_back({Rule::success, "the success message with no update command sent"});
        return;
    }
    const auto meter = meters_.find(port);
    // Updated means the meter has left update mode and its flash holds the image.
    const bool updated = meter != meters_.end() && !meter->second.meter->in_update_mode() &&
                         meter->second.meter->flash_equals(image);
    if (updated) return;
    std::string state = "no meter";
    if (meter != meters_.end()) {
        state = std::string(meter->second.meter->in_update_mode() ? "update" : "normal") +
                " mode, the image " + (meter->second.meter->flash_equals(image) ? "in" : "not in") +
                " its flash";
    }
    breaks.push_back({Rule::success, "the success message for COM" + std::to_string(port) +
                                         ", whose meter is not back with the image: " + state +
                                         " (" + describe(port) + ")"});
}

}  // namespace r462xe::campaign
