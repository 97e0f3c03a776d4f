// The sleep inhibitor of the program, chosen by the build: a "sleep:idle" inhibitor lock of
// logind over the system bus on Linux (sleep_inhibitor_logind.cpp), the system's own service
// elsewhere (sleep_inhibitor_system.cpp). Where none can be had, the update runs all the same
// and one line of the error log says so.
#pragma once

#include <memory>

#include "ui/platform.h"

namespace r462xe {

// Where the system refuses, `error_log` says so once (front_end/sleep_refusal.h).
std::unique_ptr<SleepInhibitor> make_sleep_inhibitor(ErrorLog& error_log);

}  // namespace r462xe
