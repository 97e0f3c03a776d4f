// The system's serial devices seen from outside an open port: the name a device opens by, whether
// it is there, and what the system's error codes mean for it.
#pragma once

#include <windows.h>

#include <string>

#include "serial/port_trouble.h"

namespace r462xe {

// The name CreateFileW opens: COMn as \\.\COMn, which also reaches COM10 and above; a device
// given as \\.\... as it is.
std::wstring device_path(const std::string& device);

// Whether `device` is there now; one that another program holds is there.
bool device_exists(const std::string& device);

// What the system answers an operation on a device that is no longer there: a USB adapter pulled
// out, a driver that let go of it.
bool device_gone_error(DWORD error);

// Why `device` would not open, with the system's own words for `error`.
PortTrouble open_trouble(const std::string& device, DWORD error);

}  // namespace r462xe
