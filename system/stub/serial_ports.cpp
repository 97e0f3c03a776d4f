// A system whose list of serial ports the program does not read: none beyond the numbered ones.
#include "system/serial_ports.h"

namespace r462xe {

std::vector<std::string> system_serial_ports() {
    return {};
}

}  // namespace r462xe
