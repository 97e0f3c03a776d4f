// POSIX: a regular file, opened without blocking (a FIFO's open would wait for a reader, beyond
// the reach of a signal) and held under an exclusive flock(); each record goes in with one write
// at the end, and a short write is cut off with ftruncate() before the lock goes.
#include "system/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace r462xe {

namespace {
// Waits a while for a program that holds the lock; one that keeps it (stopped, hung) must not
// freeze the window.
bool lock_within_wait(int descriptor) {
    for (int waited = 0; waited <= kRecordLockWaitMilliseconds;
         waited += kRecordLockRetryMilliseconds) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kRecordLockRetryMilliseconds));
    }
    errno = EWOULDBLOCK;
    return false;
}

// Writes all of `text`, retrying what a signal interrupted; false with errno set when it stops,
// and `done` the bytes that went in.
bool write_all(int descriptor, const std::string& text, std::size_t& done) {
    done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

class PosixHeldFile : public HeldRecordFile {
  public:
    explicit PosixHeldFile(int descriptor) : descriptor_(descriptor) {}
    ~PosixHeldFile() override { ::close(descriptor_); }
    PosixHeldFile(const PosixHeldFile&) = delete;
    PosixHeldFile& operator=(const PosixHeldFile&) = delete;

    std::string end(FileEnd& end) override {
        struct stat facts {};
        if (::fstat(descriptor_, &facts) != 0) return std::strerror(errno);
        end = {};
        if (facts.st_size == 0) return "";
        end.empty = false;
        if (::pread(descriptor_, &end.last, 1, facts.st_size - 1) != 1) return std::strerror(errno);
        return "";
    }

    std::string read_all(std::string& text) override {
        text.clear();
        char buffer[8192];
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(descriptor_, buffer, sizeof buffer, at);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return std::strerror(errno);
            if (got == 0) return "";
            text.append(buffer, static_cast<std::size_t>(got));
            at += got;
        }
    }

    std::string append(const std::string& text) override {
        struct stat facts {};
        if (::fstat(descriptor_, &facts) != 0) return std::strerror(errno);
        std::size_t done = 0;
        if (write_all(descriptor_, text, done)) return "";
        std::string reason = std::strerror(errno);
        // The file as it was, so that the next record starts on a line of its own.
        if (done > 0 && ::ftruncate(descriptor_, facts.st_size) != 0) reason += kEndsInAPart;
        return reason;
    }

    std::string empty_out() override {
        return ::ftruncate(descriptor_, 0) == 0 ? "" : std::strerror(errno);
    }

  private:
    int descriptor_;
};
}  // namespace

std::unique_ptr<HeldRecordFile> SystemRecordFiles::hold(const std::filesystem::path& file,
                                                        bool make, std::string& why_not) {
    why_not.clear();
    // A device is not opened at all: opening one may act on it (a terminal, a tape).
    struct stat facts {};
    if (::stat(file.c_str(), &facts) == 0 && !S_ISREG(facts.st_mode)) {
        why_not = kNotARegularFile;
        return nullptr;
    }
    const int flags = O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK | (make ? O_CREAT : 0);
    const int descriptor = ::open(file.c_str(), flags, 0644);
    if (descriptor < 0) {
        if (!(errno == ENOENT && !make)) why_not = std::strerror(errno);
        return nullptr;
    }
    auto held = std::make_unique<PosixHeldFile>(descriptor);
    // What the name led to when it was opened: it may have changed since stat().
    if (::fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        why_not = kNotARegularFile;
        return nullptr;
    }
    if (!lock_within_wait(descriptor)) {
        why_not = errno == EWOULDBLOCK ? kRecordFileLocked : std::strerror(errno);
        return nullptr;
    }
    return held;
}

}  // namespace r462xe
