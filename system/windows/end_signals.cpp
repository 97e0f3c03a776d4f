// Windows: the console's control events, caught with SetConsoleCtrlHandler, stand for the signals
// that end a program elsewhere. The system calls the handler on a thread of its own, so the
// handler only posts the signal to the window's thread, which ends the program as the signal's
// handler does elsewhere.
#include "system/windows/end_signals.h"

#include <csignal>

#include "system/end_signals.h"

namespace r462xe {

namespace {

// The console window closed: the terminal's hang-up of other systems.
constexpr int kConsoleClosed = 1;

HWND end_window = nullptr;
UINT end_message = 0;

BOOL WINAPI on_console_event(DWORD control_event) noexcept {
    const auto signal = console_end_signal(control_event);
    if (!signal || !PostMessageW(end_window, end_message, static_cast<WPARAM>(*signal), 0))
        return FALSE;  // the system's own handler ends the program
    // After Ctrl+C and Ctrl+Break the program goes on until its thread ends it. After the others
    // the system ends the process as soon as this returns, before the update history has the
    // record: the handler waits for the window's thread to end the process first.
    if (control_event != CTRL_C_EVENT && control_event != CTRL_BREAK_EVENT) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

std::optional<int> console_end_signal(DWORD control_event) {
    switch (control_event) {
        case CTRL_C_EVENT:
            return SIGINT;
        case CTRL_BREAK_EVENT:
            return SIGBREAK;
        case CTRL_CLOSE_EVENT:
            return kConsoleClosed;
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            return SIGTERM;
        default:
            return std::nullopt;
    }
}

bool watch_console_ends(HWND window, UINT message) {
    end_window = window;
    end_message = message;
    return SetConsoleCtrlHandler(&on_console_event, TRUE) != 0;
}

// The console's ends come through watch_console_ends: no pipe to watch here.
std::optional<int> watch_end_signals() {
    return std::nullopt;
}

std::optional<int> caught_end_signal(int) {
    return std::nullopt;
}

std::string end_signal_name(int signal) {
    const char* name = "unknown";
    switch (signal) {
        case SIGINT:
            name = "Ctrl+C";
            break;
        case SIGBREAK:
            name = "Ctrl+Break";
            break;
        case kConsoleClosed:
            name = "console closed";
            break;
        case SIGTERM:
            name = "logoff or shutdown";
            break;
        default:
            break;
    }
    return std::to_string(signal) + " (" + name + ")";
}

}  // namespace r462xe
