// Who holds a serial port: the process its lock file names and the processes that have the
// device open, each with its command line from /proc, so that a test that finds a port taken
// says by whom.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace r462xe::e2e {

// The port's lock file as the system's serial tools name it: LCK.. and the device's path below
// /dev with its slashes as underscores, in the system's lock folder.
std::string lock_file_of(const std::string& device);

// What a lock file says of its holder.
struct LockHolder {
    std::optional<pid_t> pid;  // none: the file holds no process number
    bool alive = false;        // that process still runs
    std::string text;          // "/var/lock/LCK..pts_3 names process 12 (minicom -D ...)"
};

// The holder named by `device`'s lock file; none when there is no lock file.
std::optional<LockHolder> lock_holder(const std::string& device);

// "process 12 (its command line)", or "process 12, which has ended".
std::string process_text(pid_t pid);

// The processes that have `path` open, also once the path has gone (a hung-up terminal's).
std::vector<pid_t> processes_holding(const std::string& path);

}  // namespace r462xe::e2e
