#include "qt/event_loop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cmath>

#include "front_end/nesting.h"

namespace r462xe {

QtEventLoop::QtEventLoop() {
    clock_.start();
}

double QtEventLoop::now() {
    return static_cast<double>(clock_.nsecsElapsed()) / 1e9;
}

void QtEventLoop::do_events() {
    const Nesting depth(dispatch_depth_);
    QCoreApplication::processEvents();
}

void QtEventLoop::wait_for_events(double deadline) {
    const Nesting depth(dispatch_depth_);
    const double remaining = deadline - now();
    if (remaining <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    // Block in the system until an event arrives; the timer is the event that ends the wait at
    // the deadline. processEvents(flags, maxtime) would drop WaitForMoreEvents and spin instead.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(static_cast<int>(std::ceil(remaining * 1000.0)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace r462xe
