/*
 * Turns a device path into its lock file's name, reads a process id out of a lock file's content,
 * and words the refusal for each lock state. lock_file_pid tries the decimal form before the
 * four-byte form, so a four-byte file whose bytes are all digits, such as "1234", is read as
 * decimal. serial_lock_refusal only maps a SerialLock that its caller has filled in; nothing here
 * touches the file system.
 */
#include "serial/serial_lock_rule.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace r462xe {

namespace {

constexpr std::string_view kDeviceFolder = "/dev/";
constexpr std::size_t kBinaryPidBytes = 4;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Blanks, a decimal number, then the end, a line end or a blank before further words.
std::optional<int> ascii_pid(std::string_view content) {
    std::size_t at = 0;
    while (at < content.size() && is_blank(content[at])) ++at;
    const std::size_t first_digit = at;
    long long pid = 0;
    for (; at < content.size() && is_digit(content[at]); ++at) {
        pid = pid * 10 + (content[at] - '0');
        // Checked after each digit, so the long long never holds more than one digit past INT_MAX
        // and cannot overflow.
        if (pid > INT_MAX) return std::nullopt;
    }
    // No digits, or a value of 0 such as "  0\n" or "000", names no process; a leading sign stops
    // the digits before they start.
    if (at == first_digit || pid == 0) return std::nullopt;
    // The character after the digits must be a blank or a line end: "  4711 minicom root" gives
    // 4711, while "123abc" and "12-3" give nothing.
    if (at < content.size() && !is_blank(content[at]) && content[at] != '\n' && content[at] != '\r')
        return std::nullopt;
    return static_cast<int>(pid);
}

std::string lock_file(const SerialLock& lock) {
    return "its lock file " + lock.path;
}

}  // namespace

std::string serial_lock_name(const std::string& device) {
    // Only a leading "/dev/" is dropped; any other path keeps all of its text, so "/tmp/x" gives
    // "LCK.._tmp_x".
    std::string name =
        device.starts_with(kDeviceFolder) ? device.substr(kDeviceFolder.size()) : device;
    for (char& c : name)
        if (c == '/') c = '_';
    return "LCK.." + name;
}

std::optional<int> lock_file_pid(std::string_view content) {
    if (const auto pid = ascii_pid(content)) return pid;
    // The binary format: the process id as the writer's int, in this machine's byte order.
    if (content.size() != kBinaryPidBytes) return std::nullopt;
    std::int32_t pid = 0;
    // memcpy needs no alignment in the content; a zero or negative value is refused, as a decimal
    // 0 is.
    std::memcpy(&pid, content.data(), kBinaryPidBytes);
    if (pid <= 0) return std::nullopt;
    return static_cast<int>(pid);
}

std::string serial_lock_refusal(const SerialLock& lock) {
    switch (lock.state) {
        case SerialLockState::Free:
            return {};
        case SerialLockState::Live:
            // The command is added only when it is known, so an unknown one leaves just the
            // process number.
            return lock_file(lock) + " names process " + std::to_string(lock.pid) +
                   (lock.command.empty() ? std::string() : ", " + lock.command);
        case SerialLockState::NamesNoProcess:
            return lock_file(lock) + " names no process: remove it if no program uses the port";
        case SerialLockState::Unreadable:
            return lock_file(lock) + " cannot be read: " + lock.system_text +
                   "; remove it if no program uses the port";
        case SerialLockState::DanglingLink:
            return lock_file(lock) + " is a link to nothing: remove it";
        case SerialLockState::Folder:
            return lock_file(lock) + " is a folder: remove it";
        case SerialLockState::NotAFile:
            return lock_file(lock) + " is not a file: remove it";
        case SerialLockState::DeadNotRemovable:
            return lock_file(lock) + " names process " + std::to_string(lock.pid) +
                   ", which has ended, and cannot be removed: " + lock.system_text + "; remove it";
    }
    // Reached only by a state value outside the listed enumerators, which then gets no refusal, as
    // Free does.
    return {};
}

}  // namespace r462xe
