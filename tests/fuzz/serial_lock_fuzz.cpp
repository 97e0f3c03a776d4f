// Serial lock files that other programs wrote: any content gives a process id or none, and the
// id read is one that the ASCII format writes back alike.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "serial/serial_lock_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const auto pid = r462xe::lock_file_pid(content);
    if (pid) {
        if (*pid <= 0) __builtin_trap();
        char line[32];
        std::snprintf(line, sizeof line, "%10d\n", *pid);
        if (r462xe::lock_file_pid(line) != pid) __builtin_trap();
    }
    // Whatever the device's path, the lock's name stays in the lock folder.
    if (r462xe::serial_lock_name(std::string(content)).find('/') != std::string::npos)
        __builtin_trap();
    return 0;
}
