// The pieces of the Qt serial port's tests: a pseudo-terminal for the cable, and a child process
// with a QCoreApplication of its own for each open, so that every test starts afresh.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <functional>
#include <string>

#include "serial/port_trouble.h"

namespace r462xe {

// A pseudo-terminal: the test holds the master side, the port opens the other.
class Pty {
  public:
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            path_ = ::ptsname(master_);
    }
    ~Pty() { hang_up(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const std::string& path() const { return path_; }
    int master() const { return master_; }
    // The far end goes away, as a cable pulled out.
    void hang_up() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

  private:
    int master_ = -1;
    std::string path_;
};

// Runs `body` in a child process with a QCoreApplication of its own and returns what it wrote
// to `out`; the child drops to the user nobody first when the tests run as root.
inline std::string in_child(bool as_nobody, const std::function<std::string()>& body) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        if (as_nobody && ::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr || ::setgroups(0, nullptr) != 0 ||
                ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                std::_Exit(3);
        }
        int argc = 1;
        char name[] = "serial-port-tests";
        char* argv[] = {name, nullptr};
        const QCoreApplication app(argc, argv);
        const std::string out = body();
        if (::write(pipe_ends[1], out.data(), out.size()) < 0) std::_Exit(4);
        std::_Exit(0);
    }
    ::close(pipe_ends[1]);
    std::string out;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
    return out;
}

inline const char* fault_name(PortFault fault) {
    switch (fault) {
        case PortFault::Other:
            return "other";
        case PortFault::Absent:
            return "absent";
        case PortFault::NoRight:
            return "no right";
        case PortFault::Held:
            return "held";
        case PortFault::Gone:
            return "gone";
    }
    return "?";
}

}  // namespace r462xe
