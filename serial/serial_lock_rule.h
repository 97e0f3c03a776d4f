// The lock files that serial programs on Linux and other Unix systems leave beside a device they
// use: what a file's content says of its holder, and what a lock in the way tells the user.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace r462xe {

// The lock file's name for a device, as the serial library makes it: "/dev/ttyUSB0" gives
// "LCK..ttyUSB0", "/dev/pts/5" "LCK..pts_5" (the path below /dev, each slash a '_').
std::string serial_lock_name(const std::string& device);

// The process id that a lock file names, in any of the formats serial programs write: a decimal
// number, perhaps led by blanks, ending the text or followed by a line end, a blank and more words
// (printf("%10d\n"), minicom's "%10d minicom root", the serial library's lines of pid, program
// and host), or the number as four bytes of the machine's own order. None for anything else: an
// empty or blank file, a sign, letters glued to the number, 0, a number too large for a process.
std::optional<int> lock_file_pid(std::string_view content);

enum class SerialLockState {
    Free,              // no lock file, or the file of a process that has ended was removed
    Live,              // a running process holds it
    NamesNoProcess,    // its content names no process
    Unreadable,        // the system would not let it be read
    DanglingLink,      // a symbolic link to nothing
    Folder,            // a folder in the lock file's place
    NotAFile,          // a device, a pipe or a socket in its place
    DeadNotRemovable,  // names a process that has ended, but could not be removed
};

// What stands between the program and a device's lock.
struct SerialLock {
    SerialLockState state = SerialLockState::Free;
    std::string path{};         // the lock file
    int pid = 0;                // Live, DeadNotRemovable: the process the file names
    std::string command{};      // Live: the process's command name, when the system tells
    std::string system_text{};  // Unreadable, DeadNotRemovable: the system's reason
};

// Why the device may not be opened, naming the holder or the file to remove; empty when Free.
std::string serial_lock_refusal(const SerialLock& lock);

}  // namespace r462xe
