// The program's parts on Win32, put together once: the platform pieces, `MSComm1`, `Form1` and its
// window, with every event wired to its handler.
#pragma once

#include <optional>
#include <string>

#include "app/form1.h"
#include "front_end/system_sleep_inhibitor.h"
#include "serial/port_map.h"
#include "win32/error_log.h"
#include "win32/event_loop.h"
#include "win32/message_boxes.h"
#include "win32/message_window.h"
#include "win32/serial_port.h"
#include "win32/timer.h"
#include "win32/update_history.h"
#include "win32/window.h"
#include "win32/window_system.h"

namespace r462xe {

class Win32Program {
  public:
    // `instance_name` as for Win32WindowSystem.
    Win32Program(PortMap ports, std::optional<std::wstring> instance_name);

    // The window's load; an error it lets through is reported and closes the window, as the load
    // sequence's own failures do.
    void load();

    Form1& form() { return form_; }
    Win32Window& window() { return window_; }
    Win32EventLoop& events() { return events_; }
    Win32MessageBoxes& messages() { return messages_; }
    Win32WindowSystem& window_system() { return window_system_; }
    Win32SerialPort& port() { return port_; }
    Win32ErrorLog& error_log() { return error_log_; }

  private:
    // Ctrl+C, Ctrl+Break and the console's close end the program as the signals that ask a
    // program to end do elsewhere: the running update broken off, then the end.
    void end_by_signal(int signal);

    PortMap ports_;
    Win32EventLoop events_;
    Win32SerialPort port_;
    Win32Timer timer_;
    Win32MessageBoxes messages_;
    Win32WindowSystem window_system_;
    Win32ErrorLog error_log_;
    Win32UpdateHistory history_;
    SystemSleepInhibitor sleep_;
    Form1 form_;
    Win32Window window_;
    // Where the console's ends arrive, on the window's thread.
    MessageWindow console_ends_;
};

}  // namespace r462xe
