// A lock file as POSIX systems keep it: read without following it to a device, its process
// looked for with a null signal, removed only while it is still the file that was read.
#include "system/serial_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "system/process_name.h"

namespace r462xe {

namespace {

// More than any lock format needs: the process id stands at the start.
constexpr std::size_t kReadAtMost = 1024;

// A process that the signal cannot reach because it is another user's is alive all the same.
bool process_alive(int pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool same_entry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtime == b.st_mtime;
}

// Up to kReadAtMost bytes of the file; false with errno set when it cannot be read.
bool read_start(const std::string& path, std::string& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    content.resize(kReadAtMost);
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    content.resize(got);
    return true;
}

}  // namespace

SerialLock clear_dead_serial_lock(const std::string& path) {
    SerialLock lock{.path = path};
    struct stat entry {};
    // Nothing there, or a folder that cannot be searched: the serial library meets the same.
    if (::lstat(path.c_str(), &entry) != 0) return lock;
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) {
        lock.state = S_ISLNK(entry.st_mode) && errno == ENOENT ? SerialLockState::DanglingLink
                                                               : SerialLockState::Unreadable;
        lock.system_text = std::strerror(errno);
        return lock;
    }
    if (S_ISDIR(target.st_mode)) {
        lock.state = SerialLockState::Folder;
        return lock;
    }
    if (!S_ISREG(target.st_mode)) {
        lock.state = SerialLockState::NotAFile;
        return lock;
    }
    std::string content;
    if (!read_start(path, content)) {
        lock.state = SerialLockState::Unreadable;
        lock.system_text = std::strerror(errno);
        return lock;
    }
    const auto pid = lock_file_pid(content);
    if (!pid) {
        lock.state = SerialLockState::NamesNoProcess;
        return lock;
    }
    lock.pid = *pid;
    if (process_alive(*pid)) {
        lock.state = SerialLockState::Live;
        lock.command = process_command(*pid);
        return lock;
    }
    // Another program may have taken the lock over since it was read: then the file, or what
    // it says, is new, and is looked at afresh.
    struct stat now {};
    std::string content_now;
    if (::lstat(path.c_str(), &now) != 0) return {.path = path};
    if (!same_entry(entry, now) || !read_start(path, content_now) || content_now != content)
        return clear_dead_serial_lock(path);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        lock.state = SerialLockState::DeadNotRemovable;
        lock.system_text = std::strerror(errno);
        return lock;
    }
    return {.path = path};
}

}  // namespace r462xe
