// `--json` in real time: every line of the runner's standard output, over whole runs against the
// virtual meter, is valid under the schema in docs/, and the last one sums the run up.
#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/meter_and_image.h"
#include "e2e/process.h"

namespace r462xe::e2e {
namespace {

using namespace std::chrono_literals;

// A whole update with the search before it takes about 75 s.
constexpr auto kRunLimit = 240s;

struct JsonCase {
    const char* name;
    std::vector<std::string> meter_options;  // none: no meter, a terminal where nothing answers
    bool meter;
    std::vector<std::string> runner_options;
    std::vector<std::string> summary_has;  // parts of the summary line, written out by hand
};

void PrintTo(const JsonCase& c, std::ostream* out) {
    *out << c.name;
}

class RunnerJsonLines : public ::testing::TestWithParam<JsonCase> {};

// Every line of `out` valid under the schema; the last line, the summary.
std::string checked_summary(TempDir& scratch, const std::string& out) {
    scratch.write("out.jsonl", out);
    Child check(
        {R462XE_PYTHON3, R462XE_JSON_LINES_CHECK, R462XE_JSON_SCHEMA, scratch.file("out.jsonl")});
    EXPECT_TRUE(check.wait_for_exit(kMoment));
    EXPECT_EQ(check.exit_status(), 0) << check.out() << check.err();
    const auto last = out.rfind('\n', out.size() - 2);
    return out.substr(last == std::string::npos ? 0 : last + 1);
}

TEST_P(RunnerJsonLines, AreValidUnderTheSchema) {
    const JsonCase& given = GetParam();
    MeterAndImage setup(given.meter_options, false);
    std::unique_ptr<Pty> bare;
    std::string device = setup.meter.path();
    if (!given.meter) {
        bare = std::make_unique<Pty>();
        device = bare->path();
    }
    ASSERT_FALSE(device.empty()) << setup.meter.log();
    std::vector<std::string> options = {"--json"};
    options.insert(options.end(), given.runner_options.begin(), given.runner_options.end());
    Child runner(runner_command({{1, device}}, setup.folder.path(), options),
                 offscreen_env(setup.runtime));
    ASSERT_TRUE(runner.wait_for_exit(kRunLimit)) << runner.out() << runner.err();

    const std::string summary = checked_summary(setup.runtime, runner.out());
    for (const std::string& part : given.summary_has)
        EXPECT_NE(summary.find(part), std::string::npos) << part << "\n" << summary;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunnerJsonLines,
    ::testing::Values(
        JsonCase{.name = "Clean",
                 .meter_options = {},
                 .meter = true,
                 .runner_options = {"--upload", "--presses", "1"},
                 .summary_has = {R"("outcome":"updated","port":1,)",
                                 R"("version_before":"V3.05","version_after":"V3.07",)",
                                 R"("blocks_sent":60,"blocks_resent":0,)", R"("reason":null})"}},
        JsonCase{
            .name = "RejectedBlock",
            .meter_options = {"--reject-block", "5"},
            .meter = true,
            .runner_options = {"--upload", "--presses", "1"},
            .summary_has = {R"("outcome":"updated",)", R"("blocks_sent":61,"blocks_resent":1,)"}},
        JsonCase{
            .name = "SilentMeter",
            .meter_options = {"--silent-from-block", "7"},
            .meter = true,
            .runner_options = {"--upload", "--presses", "1"},
            .summary_has = {R"("outcome":"power-cycle","port":1,)", R"("serial":"SN55250001",)",
                            R"("reason":"Please power cycle the Meter)"}},
        JsonCase{.name = "NoMeter",
                 .meter_options = {},
                 .meter = false,
                 .runner_options = {"--upload"},
                 .summary_has = {R"("outcome":"no-meter","port":null,)", R"("presses":0,)"}},
        // A model byte beyond ASCII: É, written as its character.
        JsonCase{
            .name = "IneligibleMeter",
            .meter_options = {"--model", "R4622E\xC9"},
            .meter = true,
            .runner_options = {"--upload"},
            .summary_has = {R"("outcome":"ineligible","port":1,)",
                            R"("serial":"SN55250001","version_before":"V3.05",)", R"("presses":0,)",
                            "\"reason\":\"Incompatible Hardware: Firmware upgrade is not "
                            "supported. | The meter is an R4622E\xC3\x89 with serial"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl+C during the search, before any press: the summary says the run was broken off, as the
// exit status does, not what the search had found so far.
TEST(RunnerJsonSignal, TheSummarySaysTheSignalEndedTheRun) {
    MeterAndImage setup({}, false);
    Pty silent;
    Child runner(runner_command({{1, silent.path()}}, setup.folder.path(), {"--json", "--upload"}),
                 offscreen_env(setup.runtime));
    ASSERT_TRUE(runner.wait_for_output(
        [](const std::string& out) { return out.find("\"kind\":\"change\"") != std::string::npos; },
        kMoment))
        << runner.out() << runner.err();
    runner.send_signal(SIGINT);
    ASSERT_TRUE(runner.wait_for_exit(kMoment)) << runner.out() << runner.err();
    EXPECT_EQ(runner.exit_status(), 130);
    const std::string summary = checked_summary(setup.runtime, runner.out());
    EXPECT_NE(summary.find(R"("outcome":"signal",)"), std::string::npos) << summary;
    EXPECT_NE(summary.find(R"("reason":"ended by signal 2")"), std::string::npos) << summary;
}

}  // namespace
}  // namespace r462xe::e2e
