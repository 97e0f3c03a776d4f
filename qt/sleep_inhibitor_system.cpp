/*
 * Makes the program's sleep inhibitor from the system's own service; refusals go to the error log.
 */
#include "front_end/system_sleep_inhibitor.h"
#include "qt/sleep_inhibitor.h"

namespace r462xe {

std::unique_ptr<SleepInhibitor> make_sleep_inhibitor(ErrorLog& error_log) {
    return std::make_unique<SystemSleepInhibitor>(error_log);
}

}  // namespace r462xe
