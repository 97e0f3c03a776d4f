// `Timer1` on Win32: a system timer on a message-only window of its own.
#pragma once

#include <windows.h>

#include <functional>

#include "ui/platform.h"
#include "win32/message_window.h"

namespace r462xe {

class Win32Timer : public Timer {
  public:
    Win32Timer();
    // The tick handler; the timer is created before the window whose handler it calls.
    void set_on_tick(std::function<void()> on_tick) { on_tick_ = std::move(on_tick); }
    void set_enabled(bool enabled) override;
    bool enabled() const override { return enabled_; }

  private:
    void tick();

    MessageWindow window_;
    bool enabled_ = false;
    std::function<void()> on_tick_;
};

}  // namespace r462xe
