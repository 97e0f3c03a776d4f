// How every front end runs the window's handlers that its events raise: an error ends the handler,
// never the program, and is told on one line of the error log; the window stays usable.
#pragma once

#include <functional>

#include "ui/platform.h"

namespace r462xe {

// What the user's actions on the window run. A pick in the port list goes through the list's own
// click event.
struct WindowHandlers {
    std::function<void()> command1_click;
    std::function<void()> command2_click;
    // The close request; true cancels it.
    std::function<bool()> close_request;
};

// Runs `body`, the handler named `handler` ("Command1_Click"); what it throws becomes the line
// "<handler>: <what>" in `error_log`.
void run_handler(ErrorLog& error_log, const char* handler, const std::function<void()>& body);

// Runs the window's load sequence (`Form_Load`) as a handler; false when an error came through
// it, after which the front end closes the window, as the sequence's own failures close it.
bool run_load(ErrorLog& error_log, const std::function<void()>& form_load);

}  // namespace r462xe
