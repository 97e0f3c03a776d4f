// Where QSerialPort keeps a device's lock file, so that the program can look at it first.
#pragma once

#include <string>

namespace r462xe {

// The lock file that QSerialPort will take for `device`; empty when it finds no folder for one
// (then the open itself fails and says so).
std::string serial_lock_file(const std::string& device);

}  // namespace r462xe
