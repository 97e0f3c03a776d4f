// What the system tells of a running process, for naming another program to the user.
#pragma once

#include <string>

namespace r462xe {

// The process's command name ("minicom"); empty where the system does not tell.
std::string process_command(int pid);

}  // namespace r462xe
