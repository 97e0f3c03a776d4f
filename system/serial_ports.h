// The serial ports the system lists, whether or not a port number reaches them: a meter's cable
// may be one that the search does not look at.
#pragma once

#include <string>
#include <vector>

namespace r462xe {

// As the system names them ("COM20", "/dev/ttyUSB16"), in no particular order; none where the
// system does not tell.
std::vector<std::string> system_serial_ports();

}  // namespace r462xe
