/*
 * Sets both write-ending signals to be ignored, for the whole process, from this call on.
 */
#include "system/write_signals.h"

#include <csignal>

namespace r462xe {

void let_writes_fail_without_signals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace r462xe
