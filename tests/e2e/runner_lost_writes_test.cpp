// What the runner writes beside the serial line may stop being taken in the middle of an update:
// the transcript's reader goes away, a file-size limit cuts the recording and the history. The
// update goes on to its end, each loss is said, and the exit status says whether the meter was
// updated.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/failure_story.h"
#include "e2e/meter_and_image.h"
#include "e2e/process.h"
#include "e2e/runner_texts.h"
#include "e2e/transcript.h"
#include "virtual/rig/csv_fields.h"
#include "virtual/rig/scratch_folder.h"

namespace r462xe::e2e {
namespace {

using namespace std::chrono_literals;

const std::string kRunner = "r462xe-fwupdate-runner: ";

using testing::read_all;

// The lines of `text` that hold any of `parts`; other lines may come from the machine (no system
// bus, say).
std::vector<std::string> lines_about(const std::string& text,
                                     const std::vector<std::string>& parts) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        for (const auto& part : parts) {
            if (line.find(part) != std::string::npos) {
                found.push_back(line);
                break;
            }
        }
    }
    return found;
}

// A script that reads the transcript up to block 20 and stops there: its pipe has no reader from
// then on. The runner's own status comes on standard error, after its lines.
TEST(RunnerLostWrites, AReaderThatStopsAtBlock20LeavesTheUpdateGoingOn) {
    MeterAndImage setup({}, true);
    ASSERT_FALSE(setup.meter.path().empty()) << setup.meter.log();
    std::vector<std::string> argv = {
        "/bin/sh", "-c",
        R"({ "$@"; echo "runner status $?" >&2; } | sed '/ ProgressBar1\.value 20$/q')", "sh"};
    const auto runner = runner_command({{1, setup.meter.path()}}, setup.folder.path(),
                                       {"--upload", "--presses", "1"});
    argv.insert(argv.end(), runner.begin(), runner.end());
    Child pipeline(argv, offscreen_env(setup.runtime));
    ASSERT_TRUE(pipeline.wait_for_exit(240s)) << runner_story(pipeline, setup.meter);

    EXPECT_TRUE(pipeline.out().ends_with(" ProgressBar1.value 20\n")) << pipeline.out();
    EXPECT_THAT(
        lines_about(pipeline.err(), {"transcript", "runner status", "signal"}),
        ::testing::ElementsAre(kRunner + "standard output: the transcript's reader went away; "
                                         "the run goes on without a transcript",
                               "runner status 0"))
        << pipeline.err();
    EXPECT_TRUE(setup.meter.flash_matches()) << setup.meter.log();
    std::ifstream history(setup.runtime.path() + "/state/r462xe-fwupdate/history.csv");
    std::vector<std::string> lines;
    for (std::string line; std::getline(history, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(testing::csv_fields(lines[1])[testing::kOutcome], "updated") << lines[1];
}

// A file-size limit (`ulimit -f`) that the recording passes during the blocks and that leaves no
// room for the history's record: the recording is lost, the record waits beside the history,
// both are said, and the update succeeds.
TEST(RunnerLostWrites, AFileSizeLimitCostsTheRecordingAndTheHistoryOnly) {
    constexpr std::size_t kLimit = 16384;
    const std::string prlimit = system_program("prlimit");
    ASSERT_FALSE(prlimit.empty()) << "prlimit (util-linux) is not on the PATH";
    MeterAndImage setup({}, true);
    ASSERT_FALSE(setup.meter.path().empty()) << setup.meter.log();
    const std::string folder = setup.runtime.path() + "/state/r462xe-fwupdate";
    std::filesystem::create_directories(folder);
    const std::string history = folder + "/history.csv";
    const std::string earlier = "Time,Outcome\r\n" + std::string(kLimit - 100, 'x') + "\r\n";
    std::ofstream(history, std::ios::binary) << earlier;
    const std::string recording = setup.runtime.file("session.rec");

    std::vector<std::string> argv = {prlimit, "--fsize=" + std::to_string(kLimit)};
    const auto runner = runner_command({{1, setup.meter.path()}}, setup.folder.path(),
                                       {"--upload", "--presses", "1", "--record", recording});
    argv.insert(argv.end(), runner.begin(), runner.end());
    Child limited(argv, offscreen_env(setup.runtime));
    ASSERT_TRUE(limited.wait_for_exit(240s)) << runner_story(limited, setup.meter);

    EXPECT_EQ(limited.end_signal(), 0);
    EXPECT_EQ(limited.exit_status(), 0) << runner_story(limited, setup.meter);
    EXPECT_TRUE(setup.meter.flash_matches()) << setup.meter.log();
    const auto lines = parse_transcript(limited.out());
    const auto lost = find_line(lines, "record-lost", "\"File too large\"");
    ASSERT_TRUE(lost) << limited.out();
    EXPECT_TRUE(find_line(lines, "msgbox", kSuccessBox, *lost)) << limited.out();
    const auto said = lines_about(limited.err(), {"--record", "history"});
    ASSERT_EQ(said.size(), 3u) << limited.err();
    EXPECT_EQ(said[0], kRunner + "--record: writing " + recording +
                           " failed (File too large): the rest of the session is not recorded; "
                           "the update goes on");
    EXPECT_EQ(said[1], kRunner + "update history " + history +
                           " not written (File too large): this update waits in " + history +
                           ".pending for the history");
    EXPECT_TRUE(said[2].starts_with(kRunner + "--record: " + recording + " is incomplete"))
        << said[2];
    EXPECT_TRUE(read_all(history) == earlier) << "the history changed";
    // The record is kept beside the history, under the limit, until the history can take it.
    std::vector<std::string> waiting;
    std::istringstream pending(read_all(history + ".pending"));
    for (std::string line; std::getline(pending, line);) waiting.push_back(line);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(testing::csv_fields(waiting[0])[testing::kOutcome], "updated") << waiting[0];
}

}  // namespace
}  // namespace r462xe::e2e
