// The update history: one record for every press of "Upload Firmware", as the window told its
// end, and the CSV that holds it, checked against lines written out by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rig/csv_fields.h"
#include "rig/messages.h"
#include "rig/meter_faults.h"
#include "rig/upload_rig.h"
#include "upload/update_history.h"

namespace r462xe {
namespace {

using testing::csv_fields;
using testing::kMeterPort;
using testing::UploadRig;
using namespace testing;  // the history's columns

// The path every expected message and standard-error line names; the file where records wait is
// this path with .pending added.
constexpr const char* kHistoryFile = "/home/technician/.local/state/r462xe-fwupdate/history.csv";

// A record with every field set, traced in the next test: utc_offset_minutes 60 is written +01:00,
// port 3 is COM3 and outcome Updated is updated. The empty detail leaves two commas side by side,
// and 63.04 seconds is written with one decimal as 63.0.
HistoryRecord a_record() {
    return {.started = {.year = 2026,
                        .month = 12,
                        .day = 11,
                        .hour = 9,
                        .minute = 41,
                        .second = 7,
                        .utc_offset_minutes = 60},
            .program_version = "3.07",
            .port = 3,
            .device = "/dev/ttyUSB0",
            .model = "R4622E",
            .serial = "SN55250001",
            .version_before = "V3.05",
            .version_after = "V3.07",
            .image = "R462XE_V307_20200521.QF",
            .image_sha256 = "9f86d0",
            .outcome = AttemptOutcome::Updated,
            .detail = "",
            .blocks_sent = 61,
            .blocks_resent = 1,
            .duration_seconds = 63.04};
}

// Fifteen columns, in the order of the header, and both lines end in CRLF.
TEST(HistoryFile, HeaderAndRecordAsWrittenOutByHand) {
    EXPECT_EQ(history_header_line(),
              "Time,Program version,Port,Device,Model,Serial number,Version before,Version after,"
              "Image,Image SHA-256,Outcome,Detail,Blocks sent,Blocks resent,Duration (s)\r\n");
    EXPECT_EQ(history_line(a_record()),
              "2026-12-11T09:41:07+01:00,3.07,COM3,/dev/ttyUSB0,R4622E,SN55250001,V3.05,V3.07,"
              "R462XE_V307_20200521.QF,9f86d0,updated,,61,1,63.0\r\n");
}

// A field as a spreadsheet must read it back: quoted where it holds what separates fields, and
// never taken for a formula.
TEST(HistoryFile, FieldsThatNeedQuotingOrGuarding) {
    // A detail and how it must stand in the line; every other field is a_record's.
    struct Case {
        std::string detail;
        std::string written;
    };
    // A field is quoted when it holds a comma, a quote or a line end, or starts with a blank, and
    // each quote inside is doubled. A field that starts with =, +, -, @, a tab or a carriage
    // return gets an apostrophe in front, placed inside the quotes where it needs them too. So
    // "\r=1+2" is both guarded and quoted, while a lone tab is only guarded.
    const std::vector<Case> cases = {
        {"plain words", "plain words"},
        {"", ""},
        {"no answer, block 8 of 60", "\"no answer, block 8 of 60\""},
        {"the reply \"*E\"", "\"the reply \"\"*E\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {" blank first", "\" blank first\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1+2", "'\t=1+2"},
        {"\r=1+2", "\"'\r=1+2\""},
        {"\t", "'\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        HistoryRecord record = a_record();
        record.detail = c.detail;
        const std::string line = history_line(record);
        const std::string before = "updated,";
        const std::string after = ",61,1,63.0\r\n";
        // The detail follows the outcome field, and in a_record the text updated, first appears
        // there, so start is the detail's first character.
        const auto start = line.find(before) + before.size();
        // Stops the case before the length below can wrap round when the line is shorter than
        // expected.
        ASSERT_GE(line.size(), start + after.size());
        // Cuts off the blocks and duration fields, leaving the detail exactly as written, for
        // example '+1 for +1.
        EXPECT_EQ(line.substr(start, line.size() - start - after.size()), c.written);
    }
}

// The meter's fields are its bytes, one character each; the file is UTF-8, each byte as its
// character. The device and the details name files and folders in UTF-8 already: written as they
// are, not a second time.
TEST(HistoryFile, BytesBeyondAsciiAreWrittenAsUtf8) {
    // The device and the detail hold UTF-8 already and must come out byte for byte. The model and
    // the serial hold single bytes at or above 0x80, and each is written as two: 0xC9 becomes C3
    // 89, 0x80 becomes C2 80 and 0xFF becomes C3 BF.
    HistoryRecord record = a_record();
    record.device = "/dev/serial/by-id/Jos\xC3\xA9-\xD0\x98\xD0\xB2\xE6\x97\xA5";
    record.model = "R4622\xC9";        // E acute
    record.serial = "SN\x80\xA0\xFF";  // the first, a middle and the last beyond ASCII
    record.detail = "caf\xC3\xA9 in /home/\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xE6\x97\xA5";
    EXPECT_EQ(history_line(record),
              "2026-12-11T09:41:07+01:00,3.07,COM3,/dev/serial/by-id/Jos\xC3\xA9-\xD0\x98\xD0\xB2"
              "\xE6\x97\xA5,R4622\xC3\x89,SN\xC2\x80\xC2\xA0\xC3\xBF,V3.05,V3.07,"
              "R462XE_V307_20200521.QF,9f86d0,updated,caf\xC3\xA9 in /home/\xD0\x98\xD0\xB2\xD0\xB0"
              "\xD0\xBD\xE6\x97\xA5,61,1,63.0\r\n");
}

// LocalTime's fields go in order: year, month, day, hour, minute, second and offset in minutes.
// The offset is written as a sign, hours and minutes: -570 as -09:30, 330 as +05:30, and a zero
// offset as +00:00.
TEST(HistoryFile, TimeWithTheZonesOffset) {
    struct Case {
        LocalTime time;
        const char* text;
    };
    const std::vector<Case> cases = {
        {{2026, 12, 11, 9, 41, 7, 60}, "2026-12-11T09:41:07+01:00"},
        {{2026, 1, 2, 0, 0, 0, 0}, "2026-01-02T00:00:00+00:00"},
        {{2026, 7, 31, 23, 59, 59, -300}, "2026-07-31T23:59:59-05:00"},
        {{2026, 3, 5, 14, 3, 9, 330}, "2026-03-05T14:03:09+05:30"},
        {{2026, 3, 5, 14, 3, 9, -570}, "2026-03-05T14:03:09-09:30"},
    };
    for (const Case& c : cases) EXPECT_EQ(iso8601_text(c.time), c.text);
}

// Three shapes of the version line, each ending in a line end: an arrow between two different
// versions, a sentence when both are the same, and, with no version before, a note that the meter
// was in its update mode.
TEST(HistoryFile, VersionsInTheSuccessDetails) {
    EXPECT_EQ(version_change_details("V3.05", "V3.07"), "Version: V3.05 -> V3.07\n");
    EXPECT_EQ(version_change_details("V3.07", "V3.07"),
              "Version: V3.07 before and after: the version did not change.\n");
    EXPECT_EQ(version_change_details("", "V3.07"),
              "Version: V3.07 (before: the meter was in its update mode)\n");
}

// The history sits in r462xe-fwupdate below the given state folder; an empty folder gives an empty
// path, not one relative to the working folder.
TEST(HistoryFile, LivesInTheProgramsFolderOfTheStateFolder) {
    EXPECT_EQ(history_file_in("/home/ana/.local/state"),
              std::filesystem::path("/home/ana/.local/state/r462xe-fwupdate/history.csv"));
    EXPECT_TRUE(history_file_in({}).empty());
}

// The details' lines joined as one line of the file.
std::string one_line(const std::string& details) {
    // Each line end becomes " | ", and one separator left by a final line end is dropped: "a\nb\n"
    // gives "a | b", while "a\n\n" keeps "a | ".
    std::string line;
    for (char c : details) line += c == '\n' ? std::string(" | ") : std::string(1, c);
    if (line.size() >= 3 && line.ends_with(" | ")) line.resize(line.size() - 3);
    return line;
}

// One press in the simulated world, and the record it left; by default a clean update's.
struct AttemptCase {
    const char* name;
    std::function<void(UploadRig&)> set_up;  // the meter and its faults, before start-up
    std::function<void(UploadRig&)> before_press = [](UploadRig&) {};
    const char* box_title = kSuccessTitle;
    const char* outcome = "updated";
    const char* model = "R4622E";
    const char* serial = "SN55250001";
    const char* version_before = "V3.05";
    const char* version_after = "V3.07";
    const char* blocks_sent = "60";
    const char* blocks_resent = "0";
    const char* detail = "";  // nullptr: the box's details, one line
};

void PrintTo(const AttemptCase& c, std::ostream* out) {
    *out << c.name;
}

class AttemptRecord : public ::testing::TestWithParam<AttemptCase> {};

// set_up runs before load, so the meter and its faults are there at start-up, and before_press
// runs after it. The test requires exactly one box since the press and exactly one record. The
// fields not taken from the row come from the rig and are the same for every row. The duration may
// be 0.051 off the box's time: the rounding to one decimal plus a little.
TEST_P(AttemptRecord, SaysWhatTheWindowShowed) {
    const AttemptCase& param = GetParam();
    UploadRig rig;
    param.set_up(rig);
    rig.load();
    param.before_press(rig);
    rig.press_upload();
    rig.run_for(200);

    const auto shown = rig.messages_since_press();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, param.box_title);
    const auto& records = rig.world.history.records();
    ASSERT_EQ(records.size(), 1u);
    const auto fields = csv_fields(records[0]);
    // Checked first so the indexes below stay inside fields; on failure the whole record is
    // printed.
    ASSERT_EQ(fields.size(), static_cast<std::size_t>(kHistoryColumns)) << records[0];
    EXPECT_EQ(fields[kTime], "2026-12-11T09:41:07+01:00");
    EXPECT_EQ(fields[kProgramVersion], "3.07");
    EXPECT_EQ(fields[kPort], "COM3");
    EXPECT_EQ(fields[kDevice], "/dev/ttyV3");
    EXPECT_EQ(fields[kModel], param.model);
    EXPECT_EQ(fields[kSerial], param.serial);
    EXPECT_EQ(fields[kVersionBefore], param.version_before);
    EXPECT_EQ(fields[kVersionAfter], param.version_after);
    EXPECT_EQ(fields[kImage], "R462XE_V307_20200521.QF");
    EXPECT_EQ(fields[kImageSha256], "5a1e");
    EXPECT_EQ(fields[kOutcome], param.outcome);
    EXPECT_EQ(fields[kDetail],
              param.detail ? std::string(param.detail) : one_line(shown[0].details));
    EXPECT_EQ(fields[kBlocksSent], param.blocks_sent);
    EXPECT_EQ(fields[kBlocksResent], param.blocks_resent);
    // From the press to the box, in seconds with one decimal.
    EXPECT_NEAR(std::stod(fields[kDuration]), shown[0].time - rig.press_time(), 0.051);
    // The history is the user's own record: nothing about it on standard error.
    for (const auto& logged : rig.world.error_log.lines)
        EXPECT_THAT(logged.line, ::testing::Not(::testing::HasSubstr("history")));
}

// Each row sets up one way an attempt can end, and the last argument names each test after its
// row.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, AttemptRecord,
    ::testing::Values(
        AttemptCase{.name = "Updated",
                    .set_up = [](UploadRig& rig) { rig.world.add_meter(kMeterPort); }},
        AttemptCase{.name = "UpdatedAfterARejectedBlock",
                    .set_up =
                        [](UploadRig& rig) {
                            // A rejected block 5 is sent again, which the row counts as 61 sent
                            // and 1 resent.
                            sim::MeterFaults faults;
                            faults.reject_block = 5;
                            rig.world.add_meter(kMeterPort, {}, faults);
                        },
                    .blocks_sent = "61",
                    .blocks_resent = "1"},
        AttemptCase{.name = "UpdatedFromTheUpdateMode",
                    .set_up =
                        [](UploadRig& rig) {
                            // A meter that starts in its update mode has given no version, so the
                            // version before is empty.
                            rig.world.add_meter(kMeterPort, {}, testing::in_update_mode());
                        },
                    .version_before = ""},
        AttemptCase{.name = "UpdatedButTheVersionStayed",
                    .set_up =
                        [](UploadRig& rig) {
                            // The new version equals the old, so the update succeeds yet the
                            // version after stays V3.05, and the detail says so.
                            sim::MeterIdentity identity;
                            identity.new_version = identity.version;
                            rig.world.add_meter(kMeterPort, identity);
                        },
                    .version_after = "V3.05",
                    .detail = "the version did not change"},
        AttemptCase{.name = "MeterSilentFromBlock7",
                    .set_up =
                        [](UploadRig& rig) {
                            // The meter falls silent from block 7. The row expects 8 blocks sent
                            // and the power-cycle box, with the box's details as the detail field.
                            sim::MeterFaults faults;
                            faults.silent_from_block = 7;
                            rig.world.add_meter(kMeterPort, {}, faults);
                        },
                    .box_title = kPowerCycleTitle,
                    .outcome = "power cycle asked",
                    .version_after = "",
                    .blocks_sent = "8",
                    .detail = nullptr},
        AttemptCase{.name = "NeverAcknowledged",
                    .set_up =
                        [](UploadRig& rig) {
                            // In update mode and never acknowledging, the meter yields no model,
                            // serial or version and takes no block.
                            sim::MeterFaults faults;
                            faults.start_in_update_mode = true;
                            faults.never_acknowledge = true;
                            rig.world.add_meter(kMeterPort, {}, faults);
                        },
                    .box_title = kPowerCycleTitle,
                    .outcome = "power cycle asked",
                    .model = "",
                    .serial = "",
                    .version_before = "",
                    .version_after = "",
                    .blocks_sent = "0",
                    .detail = nullptr},
        AttemptCase{
            .name = "RefusedWithNoMeterOnThePort",
            .set_up = [](UploadRig& rig) { rig.world.add_port(kMeterPort); },
            .before_press = [](UploadRig& rig) { rig.handle([&] { rig.form.COM1.user_pick(0); }); },
            .box_title = "NO Link",
            .outcome = "refused",
            .model = "",
            .serial = "",
            .version_before = "",
            .version_after = "",
            .blocks_sent = "0",
            .detail = nullptr}),
    [](const ::testing::TestParamInfo<AttemptCase>& info) { return info.param.name; });

// Load hashes the image once, and the bytes it hashed are the ones the rig gave as the image.
TEST(AttemptRecord, TheImageHashedIsTheFileStartUpRead) {
    UploadRig rig;
    rig.world.add_meter(kMeterPort);
    rig.load();
    ASSERT_EQ(rig.world.history.hashed.size(), 1u);
    EXPECT_TRUE(rig.world.history.hashed[0] == rig.image);
}

// A clean update's details: the version line, then the line naming where the history is.
TEST(AttemptRecord, TheSuccessDetailsSayTheVersionsAndWhereTheHistoryIs) {
    UploadRig rig;
    rig.world.add_meter(kMeterPort);
    rig.load();
    rig.press_upload();
    rig.run_for(200);
    const auto shown = rig.messages_since_press();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].details,
              "Version: V3.05 -> V3.07\n"
              "Update history: " +
                  std::string(kHistoryFile) + "\n");
}

// Two presses, two records: a failed update and the one after the power cycle.
TEST(AttemptRecord, EveryPressAddsItsOwn) {
    UploadRig rig;
    sim::MeterFaults faults;
    faults.silent_from_block = 7;
    sim::Meter& meter = rig.world.add_meter(kMeterPort, {}, faults);
    // When the power-cycle box is shown, the meter loses its faults and is power-cycled. The
    // second press then meets a meter that answers from its update mode, as the second record's
    // empty version before shows, and takes all 60 blocks.
    rig.world.messages.on_show = [&](const sim::ShownMessage& message) {
        if (message.title == kPowerCycleTitle) {
            meter.faults() = {};
            meter.power_cycle();
        }
    };
    rig.load();
    rig.press_upload();
    rig.run_for(200);
    rig.press_upload();
    rig.run_for(200);
    const auto& records = rig.world.history.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(csv_fields(records[0])[kOutcome], "power cycle asked");
    EXPECT_EQ(csv_fields(records[1])[kOutcome], "updated");
    EXPECT_EQ(csv_fields(records[1])[kVersionBefore], "");
    EXPECT_EQ(csv_fields(records[1])[kVersionAfter], "V3.07");
    EXPECT_EQ(csv_fields(records[1])[kBlocksSent], "60");
}

// The program ended by a signal while the update runs: no message will tell the end, the record
// does.
TEST(AttemptRecord, AnAttemptBrokenOffByTheProgramsEndIsRecorded) {
    UploadRig rig;
    rig.world.add_meter(kMeterPort);
    rig.load();
    // Nothing under way: nothing to record.
    rig.form.break_off_attempt("ended by signal 15 (Terminated)");
    // Breaking off with no attempt under way must add no record.
    EXPECT_TRUE(rig.world.history.records().empty());

    std::vector<std::string> at_the_end;
    std::size_t frames_on_the_wire = 0;
    // After tick 40 the update is under way. The hook breaks it off and keeps the records and the
    // frames sent at that very moment, before the rest of the run.
    rig.after_tick[40].push_back([&] {
        rig.form.break_off_attempt("ended by signal 15 (Terminated)");
        at_the_end = rig.world.history.records();
        frames_on_the_wire = rig.frames().size();
    });
    rig.press_upload();
    rig.run_for(200);
    ASSERT_EQ(at_the_end.size(), 1u);
    const auto fields = csv_fields(at_the_end[0]);
    EXPECT_EQ(fields[kOutcome], "broken off");
    EXPECT_EQ(fields[kDetail], "ended by signal 15 (Terminated) before the update ended");
    // The version before was read at the start; no version after, since the update never ended.
    EXPECT_EQ(fields[kVersionBefore], "V3.05");
    EXPECT_EQ(fields[kVersionAfter], "");
    // The blocks that went out on the wire until then.
    EXPECT_GT(frames_on_the_wire, 0u);
    // Blocks sent counts the frames put on the wire up to the break.
    EXPECT_EQ(fields[kBlocksSent], std::to_string(frames_on_the_wire));
    // The attempt has its one record.
    EXPECT_EQ(rig.world.history.records().size(), 1u);
}

// A history that cannot be written never stops an update: one line on standard error (a failure
// message's details go there anyway, with their line about the history), one in the details, and
// the message the update earned.
TEST(AttemptRecord, AnUnwritableHistoryIsSaidAndTheUpdateGoesOn) {
    // Each case sets silent_from_block, -1 for a meter that never falls silent. It gives the box
    // that must be shown, how its details end and how the one history line on standard error
    // starts.
    struct Case {
        const char* name;
        int silent_from_block;
        const char* title;
        std::string details_end;
        std::string logged_start;
    };
    // The sentence each box's details end with when the history takes nothing and nothing waits.
    const std::string not_in_it = "This update is not in the update history " +
                                  std::string(kHistoryFile) + ": Read-only file system.\n";
    const std::vector<Case> cases = {
        {"success", -1, kSuccessTitle, "Version: V3.05 -> V3.07\n" + not_in_it,
         "update history " + std::string(kHistoryFile) +
             " not written (Read-only file system): this update is not in it"},
        {"failure", 7, kPowerCycleTitle, "press \"Upload Firmware\" again.\n" + not_in_it,
         "Power cycle the Meter: The meter stopped answering"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UploadRig rig;
        sim::MeterFaults faults;
        faults.silent_from_block = c.silent_from_block;
        rig.world.add_meter(kMeterPort, {}, faults);
        // The rig's history files refuse with this text, and the details then say only that the
        // update is not in the history, naming no file where it waits.
        rig.world.history.files.refusal = "Read-only file system";
        rig.load();
        rig.press_upload();
        rig.run_for(200);
        const auto shown = rig.messages_since_press();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, c.title);
        EXPECT_THAT(shown[0].details, ::testing::EndsWith(c.details_end));
        std::vector<std::string> history_lines;
        // Only lines naming the update history count. A failure's details go to standard error
        // too, so in the failure case the one such line starts with the failure message rather
        // than with the history's own line.
        for (const auto& logged : rig.world.error_log.lines) {
            if (logged.line.find("update history") != std::string::npos)
                history_lines.push_back(logged.line);
        }
        ASSERT_EQ(history_lines.size(), 1u);
        EXPECT_THAT(history_lines[0], ::testing::StartsWith(c.logged_start));
        EXPECT_THAT(history_lines[0], ::testing::HasSubstr("Read-only file system"));
        EXPECT_TRUE(rig.world.history.records().empty());
    }
}

// A history that another program holds open without sharing it (a spreadsheet): each record
// waits in the file beside it, the details and standard error say where, and the first record that
// the history takes afterwards brings the waiting ones in first, oldest first.
TEST(AttemptRecord, RecordsWaitBesideAHeldHistoryAndGoInOldestFirst) {
    // The file where records wait while the history is held.
    const std::string waits_in = std::string(kHistoryFile) + ".pending";
    UploadRig rig;
    rig.world.add_meter(kMeterPort);
    auto& history = rig.world.history;
    // A record from before, whose line a hand's edit left without its end.
    history.files.texts[kHistoryFile] = history_header_line() + "earlier";
    // Another program holds the history with this reason, so each attempt's record goes to the
    // waiting file.
    history.files.held_elsewhere[kHistoryFile] = "Sharing violation";
    rig.load();
    for (int second : {10, 20}) {
        SCOPED_TRACE(second);
        // A different second for each press, so each record can be told apart by its time.
        history.clock.second = second;
        rig.press_upload();
        rig.run_for(200);
        const auto shown = rig.messages_since_press();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, kSuccessTitle);
        EXPECT_THAT(shown[0].details,
                    ::testing::EndsWith("This update is not in the update history " +
                                        std::string(kHistoryFile) +
                                        " yet: Sharing violation. It waits in " + waits_in +
                                        " and goes into the history with the next record that "
                                        "the history takes.\n"));
        ASSERT_FALSE(rig.world.error_log.lines.empty());
        // The last line on standard error names the reason and where the record waits.
        EXPECT_EQ(rig.world.error_log.lines.back().line,
                  "update history " + std::string(kHistoryFile) +
                      " not written (Sharing violation): this update waits in " + waits_in +
                      " for the history");
    }
    // While held, the history keeps exactly what it had, including the line without its end, and
    // the two records wait in order.
    EXPECT_EQ(history.text(), history_header_line() + "earlier");
    EXPECT_THAT(history.waiting(), ::testing::StartsWith("2026-12-11T09:41:10+01:00,"));
    EXPECT_THAT(history.waiting(), ::testing::HasSubstr("\r\n2026-12-11T09:41:20+01:00,"));

    // Released: the third press writes the two waiting records first, then its own.
    history.files.held_elsewhere.clear();
    history.clock.second = 30;
    rig.press_upload();
    rig.run_for(200);
    const auto shown = rig.messages_since_press();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0].details,
                ::testing::EndsWith("Update history: " + std::string(kHistoryFile) + "\n"));
    const auto records = history.records();
    // Four records: earlier, now ended on a line of its own, then the three in time order. No
    // record keeps a carriage return, and the waiting file is left empty.
    ASSERT_EQ(records.size(), 4u) << history.text();
    EXPECT_EQ(records[0], "earlier");
    EXPECT_EQ(csv_fields(records[1])[kTime], "2026-12-11T09:41:10+01:00");
    EXPECT_EQ(csv_fields(records[2])[kTime], "2026-12-11T09:41:20+01:00");
    EXPECT_EQ(csv_fields(records[3])[kTime], "2026-12-11T09:41:30+01:00");
    for (const auto& record : records) EXPECT_EQ(record.find('\r'), std::string::npos) << record;
    EXPECT_EQ(history.waiting(), "");
}

// Where the record cannot wait either (the folder is read-only), the details say only that it is
// not in the history.
TEST(AttemptRecord, ARecordThatCannotWaitIsSaidToBeMissing) {
    UploadRig rig;
    rig.world.add_meter(kMeterPort);
    // The waiting file is held too, so the record has nowhere to go.
    rig.world.history.files.held_elsewhere[kHistoryFile] = "Sharing violation";
    rig.world.history.files.held_elsewhere[std::string(kHistoryFile) + ".pending"] =
        "Permission denied";
    rig.load();
    rig.press_upload();
    rig.run_for(200);
    const auto shown = rig.messages_since_press();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0].details,
                ::testing::EndsWith("This update is not in the update history " +
                                    std::string(kHistoryFile) + ": Sharing violation.\n"));
    // Nothing waits, since the waiting file could not be written.
    EXPECT_EQ(rig.world.history.waiting(), "");
}

}  // namespace
}  // namespace r462xe
