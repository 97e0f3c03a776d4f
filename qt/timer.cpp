#include "qt/timer.h"

#include <cmath>

#include "ui/timer_interval.h"

namespace r462xe {

QtTimer::QtTimer() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(static_cast<int>(std::lround(kTimer1IntervalSeconds * 1000)));
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (on_tick_) on_tick_();
    });
}

void QtTimer::set_enabled(bool enabled) {
    if (!enabled)
        timer_.stop();
    else if (!timer_.isActive())
        // The interval counts from the moment the timer is enabled.
        timer_.start();
}

}  // namespace r462xe
