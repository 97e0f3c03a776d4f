// The tests' own virtual meters run side by side: a meter that exits (its cable pulled) must not
// pass its terminal's number to the next test's meter while the first test's updater may still
// reopen that path and lock whatever terminal it finds there.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "e2e/process.h"

namespace r462xe::e2e {
namespace {

using namespace std::chrono_literals;

TEST(MeterTerminal, ADeadMetersNumberIsNotHandedToTheNextOne) {
    MeterSim first({});
    ASSERT_FALSE(first.path().empty()) << first.log();
    first.child().send_signal(SIGTERM);
    ASSERT_TRUE(first.child().wait_for_exit(kMoment)) << first.log();
    // The meter's end went with it: whoever reopens the path finds nothing there.
    EXPECT_FALSE(std::filesystem::exists(first.path()));

    MeterSim next({});
    ASSERT_FALSE(next.path().empty()) << next.log();
    EXPECT_NE(next.path(), first.path());
}

}  // namespace
}  // namespace r462xe::e2e
