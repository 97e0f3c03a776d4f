// Windows: a file on a disk, opened for reading and writing and held under an exclusive
// LockFileEx() on its whole range; each record goes in at its end, and a write that fails part way
// is cut off with SetEndOfFile() before the lock goes.
#include "system/record_file.h"

#include <windows.h>

#include <limits>

#include "system/windows/system_error.h"

namespace r462xe {

namespace {
constexpr DWORD kWholeRange = std::numeric_limits<DWORD>::max();

// Waits a while for a program that holds the lock; one that keeps it must not freeze the window.
bool lock_within_wait(HANDLE file) {
    for (int waited = 0; waited <= kRecordLockWaitMilliseconds;
         waited += kRecordLockRetryMilliseconds) {
        OVERLAPPED from_start{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, kWholeRange,
                       kWholeRange, &from_start))
            return true;
        if (GetLastError() != ERROR_LOCK_VIOLATION) return false;
        Sleep(kRecordLockRetryMilliseconds);
    }
    SetLastError(ERROR_LOCK_VIOLATION);
    return false;
}

// Writes all of `text` where the file pointer stands; `done` the bytes that went in.
bool write_all(HANDLE file, const std::string& text, std::size_t& done) {
    done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        if (!WriteFile(file, text.data() + done, static_cast<DWORD>(text.size() - done), &written,
                       nullptr))
            return false;
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        done += written;
    }
    return true;
}

std::string last_error_text() {
    return system_error_text(GetLastError());
}

class WindowsHeldFile : public HeldRecordFile {
  public:
    explicit WindowsHeldFile(HANDLE handle) : handle_(handle) {}
    ~WindowsHeldFile() override {
        if (locked_) {
            OVERLAPPED from_start{};
            UnlockFileEx(handle_, 0, kWholeRange, kWholeRange, &from_start);
        }
        CloseHandle(handle_);
    }
    WindowsHeldFile(const WindowsHeldFile&) = delete;
    WindowsHeldFile& operator=(const WindowsHeldFile&) = delete;

    bool lock() { return locked_ = lock_within_wait(handle_); }

    std::string end(FileEnd& end) override {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(handle_, &size)) return last_error_text();
        end = {};
        if (size.QuadPart == 0) return "";
        end.empty = false;
        LARGE_INTEGER last{};
        last.QuadPart = size.QuadPart - 1;
        DWORD got = 0;
        if (!SetFilePointerEx(handle_, last, nullptr, FILE_BEGIN) ||
            !ReadFile(handle_, &end.last, 1, &got, nullptr))
            return last_error_text();
        return "";
    }

    std::string read_all(std::string& text) override {
        text.clear();
        if (!SetFilePointerEx(handle_, LARGE_INTEGER{}, nullptr, FILE_BEGIN))
            return last_error_text();
        char buffer[8192];
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(handle_, buffer, sizeof buffer, &got, nullptr)) return last_error_text();
            if (got == 0) return "";
            text.append(buffer, got);
        }
    }

    std::string append(const std::string& text) override {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(handle_, &size) || !SetFilePointerEx(handle_, size, nullptr, FILE_BEGIN))
            return last_error_text();
        std::size_t done = 0;
        if (write_all(handle_, text, done)) return "";
        std::string reason = last_error_text();
        // The file as it was, so that the next record starts on a line of its own.
        if (done > 0 &&
            (!SetFilePointerEx(handle_, size, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)))
            reason += kEndsInAPart;
        return reason;
    }

    std::string empty_out() override {
        if (!SetFilePointerEx(handle_, LARGE_INTEGER{}, nullptr, FILE_BEGIN) ||
            !SetEndOfFile(handle_))
            return last_error_text();
        return "";
    }

  private:
    HANDLE handle_;
    bool locked_ = false;
};
}  // namespace

std::unique_ptr<HeldRecordFile> SystemRecordFiles::hold(const std::filesystem::path& file,
                                                        bool make, std::string& why_not) {
    why_not.clear();
    // A folder where the file should be would only be "access denied".
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why_not = kNotARegularFile;
        return nullptr;
    }
    const HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, make ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (make || error != ERROR_FILE_NOT_FOUND) why_not = system_error_text(error);
        return nullptr;
    }
    auto held = std::make_unique<WindowsHeldFile>(handle);
    // A device or a pipe that the name leads to is not written.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        why_not = kNotARegularFile;
        return nullptr;
    }
    if (!held->lock()) {
        const DWORD error = GetLastError();
        why_not = error == ERROR_LOCK_VIOLATION ? kRecordFileLocked : system_error_text(error);
        return nullptr;
    }
    return held;
}

}  // namespace r462xe
