// `Timer1` on Qt.
#pragma once

#include <QTimer>
#include <functional>

#include "ui/platform.h"

namespace r462xe {

class QtTimer : public Timer {
  public:
    QtTimer();
    // The tick handler; the timer is created before the window whose handler it calls.
    void set_on_tick(std::function<void()> on_tick) { on_tick_ = std::move(on_tick); }
    void set_enabled(bool enabled) override;
    bool enabled() const override { return timer_.isActive(); }

  private:
    QTimer timer_;
    std::function<void()> on_tick_;
};

}  // namespace r462xe
