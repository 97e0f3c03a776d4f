// The serial ports the system lists that the search cannot reach: it looks at COM1 to COM16 only.
#pragma once

#include <string>
#include <vector>

#include "serial/port_map.h"

namespace r462xe {

struct PortsOutOfReach {
    // How the system numbers its ports, which decides what a user can do about them.
    PortNumbering numbering = PortNumbering::system_com;
    std::vector<std::string> names{};  // as the system names them
};

}  // namespace r462xe
