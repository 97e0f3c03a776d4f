// Clock and event dispatching on Win32: waits that block in the system until a message or the
// deadline comes, and the keys of a dialog on the window and its boxes.
#pragma once

#include <windows.h>

#include "ui/platform.h"

namespace r462xe {

class Win32EventLoop : public EventLoop {
  public:
    Win32EventLoop();
    double now() override;
    void do_events() override;
    void wait_for_events(double deadline) override;
    // The program's window, whose keys act as in a dialog: Tab, Space and Enter on its controls.
    void set_dialog_window(HWND window) { dialog_window_ = window; }
    // Dispatches every message as it comes until the program ends; the status it ends with.
    int run();
    // How many dispatches of waiting procedures run now, nested in each other.
    int dispatch_depth() const { return dispatch_depth_; }

  private:
    void dispatch(MSG& message);

    LARGE_INTEGER frequency_{};
    LARGE_INTEGER start_{};
    HWND dialog_window_ = nullptr;
    int dispatch_depth_ = 0;
};

}  // namespace r462xe
