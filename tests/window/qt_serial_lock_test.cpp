// Another program's lock file on the device, in each format serial programs write, before the Qt
// serial port opens it: a running holder's lock is never taken, however old; a lock whose process
// has ended is taken over; anything else in the lock's place is named for the user to remove.
// A pseudo-terminal stands in for the cable, a child `sleep` for the other program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "ports/port_finding_rule.h"
#include "qt/serial_port.h"
#include "qt_serial_child.h"
#include "serial/port_map.h"

namespace r462xe {
namespace {

constexpr int kCom = 3;

// The lock file as serial tools name it: LCK.. and the device's path below /dev with its slashes
// as underscores, in the system's lock folder.
std::string lock_file_of(const std::string& device) {
    std::string name = device.substr(std::string("/dev/").size());
    std::ranges::replace(name, '/', '_');
    return "/var/lock/LCK.." + name;
}

// A process of the test's own that keeps running until the test ends: the other program.
class Sleeper {
  public:
    // Returns once the child runs `sleep`: the pipe's end that the exec closes tells.
    Sleeper() {
        int exec_done[2];
        if (::pipe2(exec_done, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        ::close(exec_done[1]);
        char byte;
        while (::read(exec_done[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::close(exec_done[0]);
    }
    ~Sleeper() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

// The id of a process that has ended and been reaped: nobody has it now.
pid_t ended_pid() {
    const pid_t pid = ::fork();
    if (pid == 0) std::_Exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

enum class Form {
    LibraryLines,  // the Qt serial library's own: pid, program, this host
    Ascii,         // printf("%10d\n", pid), as UUCP tools write it
    Minicom,       // "%10d minicom root\n"
    Binary,        // the pid as four bytes of this machine's int
    Garbage,       // a line that names no process
    Empty,
    Folder,
    DanglingLink,
};

enum class Holder { Running, Ended };

struct LockCase {
    const char* name;
    Form form;
    Holder holder;
    bool old;  // last changed 60 s ago, twice the library's time for a stale lock
    // What the open gives: "opened", or the port finding, with {lock} for the lock file and
    // {pid} for the holder's process id.
    const char* outcome;
};

void PrintTo(const LockCase& c, std::ostream* out) {
    *out << c.name;
}

std::string replaced(std::string text, const std::string& mark, const std::string& by) {
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
        text.replace(at, mark.size(), by);
    return text;
}

std::string lock_content(Form form, pid_t pid) {
    char line[64];
    switch (form) {
        case Form::LibraryLines: {
            char host[256] = {};
            ::gethostname(host, sizeof host - 1);
            return std::to_string(pid) + "\nsleep\n" + host + "\n";
        }
        case Form::Ascii:
            std::snprintf(line, sizeof line, "%10d\n", static_cast<int>(pid));
            return line;
        case Form::Minicom:
            std::snprintf(line, sizeof line, "%10d minicom root\n", static_cast<int>(pid));
            return line;
        case Form::Binary: {
            const std::int32_t binary = pid;
            return std::string(reinterpret_cast<const char*>(&binary), sizeof binary);
        }
        case Form::Garbage:
            return "locked by the night shift\n";
        default:
            return {};
    }
}

// Puts the lock in place; removes whatever stands there at the end.
class LockInPlace {
  public:
    LockInPlace(const std::string& path, Form form, pid_t pid) : path_(path) {
        std::filesystem::remove_all(path_);
        if (form == Form::Folder) {
            std::filesystem::create_directory(path_);
        } else if (form == Form::DanglingLink) {
            std::filesystem::create_symlink(path_ + ".nowhere", path_);
        } else {
            std::ofstream(path_, std::ios::binary) << lock_content(form, pid);
        }
    }
    ~LockInPlace() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    LockInPlace(const LockInPlace&) = delete;
    LockInPlace& operator=(const LockInPlace&) = delete;

    // Its last change 60 s ago.
    void age() const {
        timeval past[2];
        ::gettimeofday(&past[0], nullptr);
        past[0].tv_sec -= 60;
        past[1] = past[0];
        ::utimes(path_.c_str(), past);
    }

  private:
    std::string path_;
};

// What is at `path` now, to see that a refused lock was left as it was.
std::string what_is_at(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (std::filesystem::is_symlink(status)) return "a link";
    if (std::filesystem::is_directory(status)) return "a folder";
    if (!std::filesystem::exists(status)) return "nothing";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Opens COM3 on `device` in a child; says "opened" (and whether the lock file then names the
// child) or the port finding of the failure, when it is that another program holds the port.
std::string open_outcome(const std::string& device, const std::string& lock) {
    return in_child(false, [&device, &lock] {
        PortMap ports({{kCom, device}});
        QtSerialPort port(ports);
        try {
            port.set_CommPort(kCom);
            port.set_PortOpen(true);
        } catch (const PortError& error) {
            if (error.trouble.fault != PortFault::Held)
                return std::string(fault_name(error.trouble.fault)) + ": " + error.what();
            return port_finding_text(open_failure_finding(error.trouble));
        }
        std::ifstream in(lock);
        std::string first_line;
        std::getline(in, first_line);
        if (first_line != std::to_string(::getpid())) return "opened; the lock says " + first_line;
        return std::string("opened");
    });
}

class QtSerialPortLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(QtSerialPortLock, OpensOnlyWhatNoRunningProgramHolds) {
    const LockCase& c = GetParam();
    Pty pty;
    ASSERT_FALSE(pty.path().empty());
    ASSERT_EQ(::access("/var/lock", W_OK), 0) << "the lock folder must be writable";
    Sleeper other;
    ASSERT_GT(other.pid(), 0);
    const pid_t holder = c.holder == Holder::Running ? other.pid() : ended_pid();
    const std::string lock = lock_file_of(pty.path());
    const LockInPlace placed(lock, c.form, holder);
    if (c.old) placed.age();
    const std::string before = what_is_at(lock);

    const std::string outcome = open_outcome(pty.path(), lock);

    const std::string expected =
        replaced(replaced(c.outcome, "{lock}", lock), "{pid}", std::to_string(holder));
    EXPECT_EQ(outcome, expected);
    // A lock that was not taken over is left as it was; one taken over went with the port.
    EXPECT_EQ(what_is_at(lock), expected == "opened" ? "nothing" : before);
}

constexpr const char* kOpened = "opened";
constexpr const char* kHeldBySleep =
    "it is in use by another program (its lock file {lock} names process {pid}, sleep). Close that "
    "program, then press \"Auto Search COM Port\".";
constexpr const char* kNamesNoProcess =
    "it is in use by another program (its lock file {lock} names no process: remove it if no "
    "program "
    "uses the port). Close that program, then press \"Auto Search COM Port\".";

INSTANTIATE_TEST_SUITE_P(
    Locks, QtSerialPortLock,
    ::testing::Values(
        LockCase{"library_lines_running", Form::LibraryLines, Holder::Running, false, kHeldBySleep},
        LockCase{"library_lines_running_old", Form::LibraryLines, Holder::Running, true,
                 kHeldBySleep},
        LockCase{"ascii_running", Form::Ascii, Holder::Running, false, kHeldBySleep},
        LockCase{"ascii_running_old", Form::Ascii, Holder::Running, true, kHeldBySleep},
        LockCase{"minicom_running_old", Form::Minicom, Holder::Running, true, kHeldBySleep},
        LockCase{"binary_running_old", Form::Binary, Holder::Running, true, kHeldBySleep},
        LockCase{"library_lines_ended", Form::LibraryLines, Holder::Ended, false, kOpened},
        LockCase{"ascii_ended", Form::Ascii, Holder::Ended, false, kOpened},
        LockCase{"minicom_ended_old", Form::Minicom, Holder::Ended, true, kOpened},
        LockCase{"binary_ended", Form::Binary, Holder::Ended, false, kOpened},
        LockCase{"garbage", Form::Garbage, Holder::Running, false, kNamesNoProcess},
        LockCase{"garbage_old", Form::Garbage, Holder::Running, true, kNamesNoProcess},
        LockCase{"empty_old", Form::Empty, Holder::Running, true, kNamesNoProcess},
        LockCase{
            "folder", Form::Folder, Holder::Running, false,
            "it is in use by another program (its lock file {lock} is a folder: remove it). Close "
            "that program, then press \"Auto Search COM Port\"."},
        LockCase{
            "dangling_link", Form::DanglingLink, Holder::Running, false,
            "it is in use by another program (its lock file {lock} is a link to nothing: remove "
            "it). Close that program, then press \"Auto Search COM Port\"."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace r462xe
