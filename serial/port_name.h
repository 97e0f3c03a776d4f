// How a message names a port: by its number, and by the device it leads to where that says more.
#pragma once

#include <cctype>
#include <string>

namespace r462xe {

// "COM3" as a message names port 3.
inline std::string com_name(int port) {
    return "COM" + std::to_string(port);
}

// Whether `device` adds nothing to the port's number: none, or the port's own name, as Windows
// calls its ports ("COM3", "\\.\COM3", any case).
inline bool device_is_port_name(int port, const std::string& device) {
    std::string name = device.starts_with("\\\\.\\") ? device.substr(4) : device;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name.empty() || name == com_name(port);
}

// "COM3 (/dev/ttyUSB0)"; "COM3" alone where the device is named so already.
inline std::string port_name(int port, const std::string& device) {
    if (device_is_port_name(port, device)) return com_name(port);
    return com_name(port) + " (" + device + ")";
}

}  // namespace r462xe
