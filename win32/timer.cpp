#include "win32/timer.h"

#include <cmath>
#include <stdexcept>

#include "ui/timer_interval.h"

namespace r462xe {

namespace {

constexpr UINT_PTR kTimer1Id = 1;

}  // namespace

Win32Timer::Win32Timer()
    : window_([this](UINT message, WPARAM id, LPARAM) {
          if (message == WM_TIMER && id == kTimer1Id) tick();
      }) {}

void Win32Timer::set_enabled(bool enabled) {
    if (!enabled) {
        if (enabled_) KillTimer(window_.hwnd(), kTimer1Id);
        enabled_ = false;
        return;
    }
    if (enabled_) return;
    // The interval counts from the moment the timer is enabled.
    const auto interval = static_cast<UINT>(std::lround(kTimer1IntervalSeconds * 1000));
    if (!SetTimer(window_.hwnd(), kTimer1Id, interval, nullptr))
        throw std::runtime_error("SetTimer failed");
    enabled_ = true;
}

void Win32Timer::tick() {
    // A tick that was due before the timer was disabled is no tick.
    if (!enabled_) return;
    if (on_tick_) on_tick_();
}

}  // namespace r462xe
