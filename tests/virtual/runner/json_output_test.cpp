// `--json`: the runner's standard output as JSON lines, one object a line: the window's changes,
// the message boxes, the ports' findings, the blocks and the phases as they happen, and a summary
// of the run last.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runner/runner_rig.h"

namespace r462xe {
namespace {

using testing::RunnerRig;

constexpr int kMeterPort = 3;

// The lines of one kind.
std::vector<std::string> of_kind(const std::vector<std::string>& lines, const std::string& kind) {
    std::vector<std::string> found;
    for (const auto& line : lines) {
        if (line.find(",\"kind\":\"" + kind + "\"") != std::string::npos) found.push_back(line);
    }
    return found;
}

// A line without its time: {"kind":...}.
std::string untimed(const std::string& line) {
    const auto kind = line.find("\"kind\"");
    return kind == std::string::npos ? line : "{" + line.substr(kind);
}

std::vector<std::string> untimed(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(untimed(line));
    return out;
}

// Every line an object that starts with its time and its kind, and nothing else on the output.
void expect_only_event_lines(const std::string& output) {
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.back(), '\n');
    std::size_t start = 0;
    while (start < output.size()) {
        const auto end = output.find('\n', start);
        const std::string line = output.substr(start, end - start);
        EXPECT_TRUE(line.starts_with("{\"time\":") && line.ends_with("}") &&
                    line.find(",\"kind\":\"") != std::string::npos)
            << line;
        start = end + 1;
    }
}

std::string blocks(int first, int last) {
    std::string out;
    for (int block = first; block <= last; ++block)
        out += "{\"kind\":\"block\",\"block\":" + std::to_string(block) + ",\"resent\":false}\n";
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

// A block that the meter rejects once goes again, and the summary counts it; the phases follow
// the update from the press to its end.
TEST(RunnerJson, UpdateWithARejectedBlock) {
    RunnerRig rig;
    sim::MeterFaults faults;
    faults.reject_block = 5;  // the sixth block
    rig.world.add_meter(kMeterPort, {}, faults);
    ASSERT_EQ(rig.run({"--json", "--upload", "--presses", "1"}), 0) << rig.transcript.str();
    expect_only_event_lines(rig.transcript.str());
    const auto lines = rig.transcript_lines();

    EXPECT_EQ(joined(untimed(of_kind(lines, "block"))),
              blocks(1, 5) + "{\"kind\":\"block\",\"block\":6,\"resent\":false}\n" +
                  "{\"kind\":\"block\",\"block\":6,\"resent\":true}\n" + blocks(7, 60));
    EXPECT_EQ(untimed(of_kind(lines, "phase")),
              (std::vector<std::string>{R"({"kind":"phase","phase":"entering-update-mode"})",
                                        R"({"kind":"phase","phase":"sending-blocks"})",
                                        R"({"kind":"phase","phase":"meter-restarting"})",
                                        R"({"kind":"phase","phase":"checking-meter"})",
                                        R"({"kind":"phase","phase":"none"})"}));
    const std::string history = rig.form.history.file().string();
    EXPECT_EQ(untimed(of_kind(lines, "msgbox")),
              std::vector<std::string>{
                  R"({"kind":"msgbox","title":"Firmware Update","text":"Firmware Update was )"
                  R"(completed successfully.","details":"Version: V3.05 -> V3.07\nUpdate )"
                  R"(history: )" +
                  history + R"(\n"})"});
    EXPECT_EQ(of_kind(lines, "summary").size(), 1u);
    const std::string summary = untimed(lines.back());
    EXPECT_TRUE(summary.starts_with(
        R"({"kind":"summary","outcome":"updated","port":3,"device":"/dev/ttyV3","model":"R4622E",)"
        R"("serial":"SN55250001","version_before":"V3.05","version_after":"V3.07",)"
        R"("image":"R462XE_V307_20200521.QF","image_sha256":")"))
        << summary;
    EXPECT_NE(summary.find(R"(","presses":1,"blocks_sent":61,"blocks_resent":1,"duration":)"),
              std::string::npos)
        << summary;
    EXPECT_TRUE(summary.ends_with(",\"history\":\"" + history + "\",\"reason\":null}")) << summary;
}

// The window's changes, each value as JSON types it; the meter's Latin-1 bytes as the characters
// they are, in UTF-8.
TEST(RunnerJson, ChangesTypedAndLatin1AsUtf8) {
    RunnerRig rig;
    sim::MeterIdentity identity;
    identity.model = "R4622E\xC9";  // of the family, but not a model that may be updated
    rig.world.add_meter(kMeterPort, identity);
    EXPECT_EQ(rig.run({"--json"}), 4) << rig.transcript.str();
    expect_only_event_lines(rig.transcript.str());
    const auto timed = rig.transcript_lines();
    const auto lines = untimed(timed);
    for (const std::string expected : {
             R"({"kind":"change","control":"Label6","property":"visible","value":false})",
             R"({"kind":"change","control":"Label7","property":"caption","value":"Searching"})",
             R"({"kind":"change","control":"COM1","property":"index","value":0})",
             R"({"kind":"change","control":"Command2","property":"enabled","value":false})",
             // One entry, cut in two for its length.
             // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
             "{\"kind\":\"change\",\"control\":\"Label7\",\"property\":\"caption\","
             "\"value\":\"R4622E\xC3\x89\"}",
         }) {
        EXPECT_NE(std::ranges::find(lines, expected), lines.end()) << expected;
    }
    const auto findings = untimed(of_kind(timed, "port-finding"));
    ASSERT_FALSE(findings.empty());
    EXPECT_TRUE(findings.back().starts_with(
        R"({"kind":"port-finding","port":3,"finding":"meter","device":"/dev/ttyV3","answer":"SN55250001","says":")"))
        << findings.back();
    // No press: the summary names the meter the search identified.
    EXPECT_TRUE(lines.back().starts_with(
        "{\"kind\":\"summary\",\"outcome\":\"ineligible\",\"port\":3,\"device\":\"/dev/ttyV3\","
        "\"model\":\"R4622E\xC3\x89\",\"serial\":\"SN55250001\",\"version_before\":\"V3.05\","
        "\"version_after\":null,"))
        << lines.back();
    EXPECT_NE(lines.back().find(",\"reason\":\"Incompatible Hardware: Firmware upgrade is not "
                                "supported. | The meter is an R4622E\xC3\x89 with serial number "
                                "SN55250001."),
              std::string::npos)
        << lines.back();
}

// No meter on any port: no press, the summary says why and names no meter.
TEST(RunnerJson, NoMeterSummary) {
    RunnerRig rig;
    EXPECT_EQ(rig.run({"--json", "--upload"}), 3);
    expect_only_event_lines(rig.transcript.str());
    const std::string summary = untimed(rig.transcript_lines().back());
    EXPECT_TRUE(summary.starts_with(
        R"({"kind":"summary","outcome":"no-meter","port":null,"device":null,"model":null,)"
        R"("serial":null,"version_before":null,"version_after":null,)"
        R"("image":"R462XE_V307_20200521.QF","image_sha256":")"))
        << summary;
    EXPECT_NE(summary.find(R"(","presses":0,"blocks_sent":0,"blocks_resent":0,"duration":)"),
              std::string::npos)
        << summary;
    EXPECT_TRUE(summary.ends_with(R"(,"reason":"\"Upload Firmware\" is disabled, no press made"})"))
        << summary;
}

// A command line that cannot run: with --json its refusal is the one summary line on standard
// output; without, standard output stays empty.
TEST(RunnerJson, CommandLineErrorsAsSummary) {
    const std::string nulls =
        R"("port":null,"device":null,"model":null,"serial":null,"version_before":null,)"
        R"("version_after":null,"image":null,"image_sha256":null,"presses":0,"blocks_sent":0,)"
        R"("blocks_resent":0,"duration":0,"history":null,)";
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{"--json", "--bogus"},
         R"({"time":0,"kind":"summary","outcome":"bad-arguments",)" + nulls +
             R"("reason":"Unknown option 'bogus'."})"
             "\n"},
        {{"--presses", "0", "--json"},
         R"({"time":0,"kind":"summary","outcome":"bad-arguments",)" + nulls +
             R"("reason":"--presses wants a count of 1 or more, got 0"})"
             "\n"},
        {{"--bogus"}, ""},
    };
    for (const auto& c : cases) {
        RunnerRig rig;
        EXPECT_EQ(rig.run(c.arguments), 2);
        EXPECT_EQ(rig.out, c.out);
        EXPECT_FALSE(rig.err.empty());
    }
}

// Without --json the transcript is as it was: its lines, no JSON and no summary.
TEST(RunnerJson, NoneWithoutIt) {
    RunnerRig rig;
    rig.world.add_meter(kMeterPort);
    ASSERT_EQ(rig.run({"--upload"}), 0);
    EXPECT_EQ(rig.transcript.str().find('{'), std::string::npos);
    const std::string last = rig.transcript_lines().back();
    EXPECT_EQ(last.substr(last.find(' ')), " Label6.visible false");
}

}  // namespace
}  // namespace r462xe
