// The sleep inhibitor over the system's own service (system/keep_awake.h): the thread's execution
// state on Windows, a power assertion on macOS. Where the system refuses, the error log says once
// that the computer may go to sleep during an update.
#pragma once

#include <string>

#include "front_end/sleep_refusal.h"
#include "system/keep_awake.h"
#include "ui/platform.h"

namespace r462xe {

class SystemSleepInhibitor : public SleepInhibitor {
  public:
    explicit SystemSleepInhibitor(ErrorLog& error_log) : refusal_(error_log) {}
    void hold(const std::string& why) override {
        const std::string refusal = keep_awake_.hold(why);
        if (!refusal.empty()) refusal_.say(refusal);
    }
    void release() override { keep_awake_.release(); }

  private:
    KeepAwake keep_awake_;
    SleepRefusalReport refusal_;
};

}  // namespace r462xe
