// How every front end connects Form1's procedures to the events its toolkit raises: the window's
// handlers, Timer1's tick, the port's OnComm and the port list's click.
#pragma once

#include <functional>

#include "app/form1.h"
#include "front_end/handler_runner.h"

namespace r462xe {

// The window's handlers: the two buttons and the close request.
WindowHandlers form_handlers(Form1& form);

// Timer1's tick, for the front end's own timer: it runs as a handler, so an error in it is told
// on `error_log` and the timer goes on.
std::function<void()> timer1_tick(Form1& form, ErrorLog& error_log);

// The port's OnComm, raised while events are dispatched, runs as a handler: an error stops there.
// The port list's click runs COM1_Click inside what raised it (a pick by the user, itself run as
// a handler, or a selection by the procedures), so that its errors go back to that.
void wire_port_and_list(Form1& form, ErrorLog& error_log);

}  // namespace r462xe
