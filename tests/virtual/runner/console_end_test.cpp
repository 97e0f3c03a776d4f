// Windows: the console's control events stand for the signals that end a program elsewhere, so
// that Ctrl+C, Ctrl+Break and the console's close end the runner as SIGINT does on Linux, with a
// status that is never 0. Wine delivers only Ctrl+C to a console program
// (tests/windows/wine_runner_e2e.sh, case ctrl-c): the rest of the table is checked here.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "system/end_signals.h"
#include "system/windows/end_signals.h"

namespace r462xe {
namespace {

TEST(ConsoleEnd, EachEventIsTheSignalItStandsFor) {
    struct Case {
        DWORD event;
        std::optional<int> signal;
        const char* name;  // in "ended by signal ...", as the history's detail gives it
    };
    const std::vector<Case> cases = {
        {CTRL_C_EVENT, 2, "2 (Ctrl+C)"},
        {CTRL_BREAK_EVENT, 21, "21 (Ctrl+Break)"},
        {CTRL_CLOSE_EVENT, 1, "1 (console closed)"},
        {CTRL_LOGOFF_EVENT, 15, "15 (logoff or shutdown)"},
        {CTRL_SHUTDOWN_EVENT, 15, "15 (logoff or shutdown)"},
        {3, std::nullopt, ""},  // no event of the system's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        EXPECT_EQ(console_end_signal(c.event), c.signal);
        if (c.signal) {
            EXPECT_EQ(end_signal_name(*c.signal), c.name);
        }
    }
}

}  // namespace
}  // namespace r462xe
#endif
