// Linux keeps each process's command name in /proc/PID/comm, readable by every user.
#include <fstream>
#include <string>

#include "system/process_name.h"

namespace r462xe {

std::string process_command(int pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string command;
    std::getline(comm, command);
    return command;
}

}  // namespace r462xe
