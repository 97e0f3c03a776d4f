/*
 * Finds who holds a serial port by asking the system directly, so nothing here depends on the
 * program under test. lock_holder reads the lock file that lock_file_of names, parses its process
 * number with pid_in, checks with process_alive whether that process runs, and describes it with
 * process_text. processes_holding searches every process's open descriptors under /proc for the
 * device instead. Both read /proc and the lock folder as they stand at the moment of the call, and
 * they keep no state between calls.
 */
#include "e2e/port_holders.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace r462xe::e2e {

namespace {

// A command line longer than this is cut: the program and its first options say enough.
constexpr std::size_t kCommandChars = 160;

// A missing or unreadable file reads as an empty string, never as an error.
std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Signal 0 only checks for the process; EPERM means it exists but belongs to another user, so it
// still counts as alive.
bool process_alive(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// The process number at the start of a lock file: QSerialPort writes it on a line of its own,
// the UUCP tools right-aligned in ten characters.
std::optional<pid_t> pid_in(const std::string& text) {
    // For "      1234\n" the digits start at offset 6, from_chars stops at the newline and 1234 is
    // returned; "12ab" stops at 'a' and gives none, as do 0 and negative numbers.
    const auto start = text.find_first_not_of(' ');
    if (start == std::string::npos) return std::nullopt;
    pid_t pid = 0;
    const char* end = text.data() + text.size();
    const auto [after, error] = std::from_chars(text.data() + start, end, pid);
    if (error != std::errc{} || pid <= 0 || (after != end && *after != '\n' && *after != ' '))
        return std::nullopt;
    return pid;
}

}  // namespace

// For "/dev/pts/3" the part below /dev/ is "pts/3", which becomes "pts_3", giving
// "/var/lock/LCK..pts_3".
std::string lock_file_of(const std::string& device) {
    std::string name = device.substr(std::string_view("/dev/").size());
    std::ranges::replace(name, '/', '_');
    return "/var/lock/LCK.." + name;
}

std::optional<LockHolder> lock_holder(const std::string& device) {
    const std::string path = lock_file_of(device);
    std::error_code error;
    // symlink_status counts a dangling link as a lock file too; a failed lookup reads as no file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return std::nullopt;
    LockHolder holder;
    holder.pid = pid_in(read_file(path));
    // Without a number, alive stays false and only the path is named.
    if (!holder.pid) {
        holder.text = path + " names no process";
        return holder;
    }
    holder.alive = process_alive(*holder.pid);
    holder.text = path + " names " + process_text(*holder.pid);
    return holder;
}

std::string process_text(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string command = read_file(proc + "/cmdline");
    // An empty cmdline is taken to mean a process that has ended only when process_alive also says
    // so; a running process with no arguments falls through to its comm name.
    if (command.empty() && !process_alive(pid))
        return "process " + std::to_string(pid) + ", which has ended";
    // The arguments come separated by zero bytes; a process without any shows its name.
    if (command.empty()) command = "[" + read_file(proc + "/comm") + "]";
    while (!command.empty() && (command.back() == '\0' || command.back() == '\n'))
        command.pop_back();
    std::ranges::replace(command, '\0', ' ');
    // A command line of 200 characters keeps its first 160, followed by "...".
    if (command.size() > kCommandChars) command = command.substr(0, kCommandChars) + "...";
    return "process " + std::to_string(pid) + " (" + command + ")";
}

// Each process is listed at most once, because the search stops at its first matching descriptor.
std::vector<pid_t> processes_holding(const std::string& path) {
    std::vector<pid_t> holders;
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        pid_t pid = 0;
        const std::string name = process.path().filename().string();
        // Entries of /proc that are not process numbers, such as "self", are skipped.
        if (std::from_chars(name.data(), name.data() + name.size(), pid).ec != std::errc{})
            continue;
        std::error_code unreadable;
        // A process whose fd folder cannot be read yields no entries here rather than an error.
        for (const auto& fd :
             std::filesystem::directory_iterator(process.path() / "fd", unreadable)) {
            std::error_code gone;
            const auto target = std::filesystem::read_symlink(fd.path(), gone).string();
            // Linux shows a descriptor whose path has been removed with " (deleted)" appended, so
            // a hung-up terminal still matches.
            if (target == path || target == path + " (deleted)") {
                holders.push_back(pid);
                break;
            }
        }
    }
    return holders;
}

}  // namespace r462xe::e2e
