// A look at a serial device's lock file before the device is opened: the lock of a process that
// has ended is removed, anything else in the lock's place is described, for the user to act on.
#pragma once

#include <string>

#include "serial/serial_lock_rule.h"

namespace r462xe {

// The lock file at `path` as it stands. A file that names a process which has ended is removed
// (Free), unless it changed meanwhile; the state says what else is in the way.
SerialLock clear_dead_serial_lock(const std::string& path);

}  // namespace r462xe
