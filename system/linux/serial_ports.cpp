// Linux lists its terminals in /sys/class/tty; those with a device behind them are serial ports.
// The serial core makes its ports whether or not a UART answers there: a port of type 0 has none.
#include <filesystem>
#include <fstream>
#include <string>

#include "system/serial_ports.h"

namespace r462xe {

namespace {

bool without_uart(const std::filesystem::path& entry) {
    std::ifstream type(entry / "type");
    int number = -1;
    return type >> number && number == 0;
}

}  // namespace

std::vector<std::string> system_serial_ports() {
    std::vector<std::string> ports;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/tty", error)) {
        std::error_code missing;
        if (!std::filesystem::exists(entry.path() / "device", missing)) continue;
        if (without_uart(entry.path())) continue;
        ports.push_back("/dev/" + entry.path().filename().string());
    }
    return ports;
}

}  // namespace r462xe
