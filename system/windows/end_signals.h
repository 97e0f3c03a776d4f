// The console's ends on Windows: Ctrl+C, Ctrl+Break, the console closed, the user logging off and
// the system shutting down ask a console program to end, as the signals of system/end_signals.h
// do elsewhere. Each is taken as the signal it stands for, so that the program ends as it does on
// those systems: the running update broken off in the history, and a status of 128 plus the
// signal's number, never 0.
#pragma once

#include <windows.h>

#include <optional>

namespace r462xe {

// The signal that a console control event stands for; none for an event that asks no end.
std::optional<int> console_end_signal(DWORD control_event);

// Catches the console's ends from now on: each is posted to `window` as `message`, the signal in
// its WPARAM, for the window's thread to end the program. False when the system refuses.
bool watch_console_ends(HWND window, UINT message);

}  // namespace r462xe
