// A failed real-time test's story names the program that holds its meter's port: a search that
// finds the port "held" says no more than that, and a test that waits for its meter in vain
// should say who took it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "e2e/failure_story.h"
#include "e2e/meter_and_image.h"
#include "e2e/port_holders.h"
#include "e2e/process.h"

namespace r462xe::e2e {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

TEST(FailureStory, NamesTheProgramThatHoldsTheMetersPort) {
    MeterAndImage setup({}, false);
    const std::string device = setup.meter.path();
    ASSERT_FALSE(device.empty()) << setup.meter.log();

    // Another runner found the meter first and keeps its port, locked, while it waits for a press.
    TempDir other_runtime;
    Child other(runner_command({{1, device}}, setup.folder.path(), {"--stay"}),
                offscreen_env(other_runtime));
    ASSERT_TRUE(other.wait_for_output(
        [](const std::string& out) {
            return out.find("Command2.enabled true") != std::string::npos;
        },
        60s))
        << runner_story(other, setup.meter);

    Child runner(runner_command({{1, device}}, setup.folder.path()), offscreen_env(setup.runtime));
    ASSERT_TRUE(runner.wait_for_exit(120s)) << runner_story(runner, setup.meter);
    ASSERT_THAT(runner.out(), HasSubstr("it is in use by another program"));

    const std::string holder = "process " + std::to_string(other.pid()) + " (" +
                               bin("r462xe-fwupdate-runner") + " --port 1=" + device + " ";
    EXPECT_THAT(
        runner_story(runner, setup.meter),
        HasSubstr("who holds " + device + ":\n  " + lock_file_of(device) + " names " + holder));
    EXPECT_THAT(runner_story(runner, setup.meter), HasSubstr("\n  also open in " + holder));
}

}  // namespace
}  // namespace r462xe::e2e
