// Where the system refuses to keep the computer awake, the update runs all the same; the error log
// says so once per run, with the system's reason, however often an update asks again.
#pragma once

#include <string>

#include "ui/platform.h"

namespace r462xe {

class SleepRefusalReport {
  public:
    explicit SleepRefusalReport(ErrorLog& error_log) : error_log_(error_log) {}
    void say(const std::string& reason) {
        if (said_) return;
        said_ = true;
        error_log_.write_line("the computer may go to sleep during an update: " + reason);
    }

  private:
    ErrorLog& error_log_;
    bool said_ = false;
};

}  // namespace r462xe
