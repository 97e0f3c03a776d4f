// Clock and event dispatching on Qt: waits that block in the system until an event or the deadline
// comes.
#pragma once

#include <QElapsedTimer>

#include "ui/platform.h"

namespace r462xe {

class QtEventLoop : public EventLoop {
  public:
    QtEventLoop();
    double now() override;
    void do_events() override;
    void wait_for_events(double deadline) override;
    // How many dispatches of this loop run now, nested in each other.
    int dispatch_depth() const { return dispatch_depth_; }

  private:
    QElapsedTimer clock_;
    int dispatch_depth_ = 0;
};

}  // namespace r462xe
