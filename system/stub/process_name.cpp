// A system without a file system of processes: the process is named by its id alone.
#include "system/process_name.h"

namespace r462xe {

std::string process_command(int) {
    return {};
}

}  // namespace r462xe
