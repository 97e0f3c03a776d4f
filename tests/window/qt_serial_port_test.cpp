// Faults that only the Qt serial port can have: how it reads the system's refusals and a device
// that goes away. Pseudo-terminals stand in for the cable; a user without the right is the user
// nobody, in a child process, when the tests run as root.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

#include "ports/port_finding_rule.h"
#include "qt/serial_port.h"
#include "qt_serial_child.h"
#include "recording/recording.h"
#include "recording/session_recorder.h"
#include "serial/port_map.h"
#include "text/c_quote.h"

namespace r462xe {
namespace {

constexpr int kCom = 3;

// Opens COM3 on `device` and says how it failed: "fault|group|group may open|finding text".
std::string open_failure(const std::string& device) {
    PortMap ports({{kCom, device}});
    QtSerialPort port(ports);
    try {
        port.set_CommPort(kCom);
        port.set_PortOpen(true);
    } catch (const PortError& error) {
        return std::string(fault_name(error.trouble.fault)) + "|" + error.trouble.group + "|" +
               (error.trouble.group_may_open ? "group may open" : "group may not") + "|" +
               port_finding_text(open_failure_finding(error.trouble));
    }
    return "opened";
}

TEST(QtSerialPortOpen, PathThatIsNotThereIsAMissingDevice) {
    const std::string out = in_child(false, [] { return open_failure("/dev/ttyR462xeNone"); });
    EXPECT_EQ(out.substr(0, out.find('|')), "absent") << out;
}

TEST(QtSerialPortOpen, DeviceAnotherProgramHoldsIsHeldNotForbidden) {
    Pty pty;
    ASSERT_FALSE(pty.path().empty());
    const std::string out = in_child(false, [&pty] {
        // The other program: a serial port of its own on the same device, kept open.
        QSerialPort other;
        other.setPortName(QString::fromStdString(pty.path()));
        if (!other.open(QIODevice::ReadWrite)) return std::string("the other program failed");
        return open_failure(pty.path());
    });
    EXPECT_EQ(out.substr(0, out.find('|')), "held") << out;
}

// The device readable by its group but writable only by its owner: the user is in the group, and
// joining it would not help.
TEST(QtSerialPortOpen, GroupThatMayOnlyReadGetsTheDeviceRuleAdvice) {
    Pty pty;
    ASSERT_FALSE(pty.path().empty());
    // As root the child is nobody in nogroup, and the owner root alone may write; otherwise the
    // owner is the user, whom the mode leaves nothing, in the user's own group.
    const bool root = ::geteuid() == 0;
    const group* nogroup = ::getgrnam("nogroup");
    ASSERT_TRUE(!root || nogroup != nullptr);
    const gid_t device_group = root ? nogroup->gr_gid : ::getgid();
    ASSERT_EQ(::chown(pty.path().c_str(), static_cast<uid_t>(-1), device_group), 0);
    ASSERT_EQ(::chmod(pty.path().c_str(), root ? 0640 : 0040), 0);
    const group* named = ::getgrgid(device_group);
    ASSERT_NE(named, nullptr);

    const std::string out = in_child(true, [&pty] { return open_failure(pty.path()); });
    EXPECT_EQ(out.substr(0, out.find('|', out.find('|', out.find('|') + 1) + 1)),
              std::string("no right|") + named->gr_name + "|group may not")
        << out;
    EXPECT_NE(out.find("give the device a udev rule"), std::string::npos) << out;
    EXPECT_EQ(out.find("join that group (sudo usermod -aG " + std::string(named->gr_name)),
              std::string::npos)
        << out;
}

// A cable pulled while the port is open, met first by a read (Qt: a read error) or by a write
// (Qt: a resource error): either means that the device has gone. The event handler hears one
// break, and every later transfer fails as gone.
struct HangUpCase {
    const char* name;
    bool read_first;
};

void PrintTo(const HangUpCase& c, std::ostream* out) {
    *out << c.name;
}

class QtSerialPortHangUp : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(QtSerialPortHangUp, IsADeviceGone) {
    const bool read_first = GetParam().read_first;
    // The pseudo-terminal is the child's alone, so that its hang-up reaches the port.
    const std::string out = in_child(false, [read_first] {
        Pty pty;
        PortMap ports({{kCom, pty.path()}});
        QtSerialPort port(ports);
        int breaks = 0;
        port.set_OnComm([&] { breaks += port.CommEvent() == kCommEventBreak ? 1 : 0; });
        port.set_CommPort(kCom);
        port.set_PortOpen(true);
        pty.hang_up();
        const auto transfer = [&port](bool read) {
            try {
                if (read)
                    port.InBufferCount();
                else
                    port.Output("*IDN?\r\n");
            } catch (const PortError& error) {
                return std::string(fault_name(error.trouble.fault));
            }
            return std::string("no failure");
        };
        const std::string first = transfer(read_first);
        QElapsedTimer waited;
        waited.start();
        while (breaks == 0 && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return first + ", " + std::to_string(breaks) + " break, then " + transfer(!read_first);
    });
    EXPECT_EQ(out, "gone, 1 break, then gone");
}

INSTANTIATE_TEST_SUITE_P(FirstMetBy, QtSerialPortHangUp,
                         ::testing::Values(HangUpCase{"read", true}, HangUpCase{"write", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A meter's reply that reaches the port one byte at a time, a millisecond apart (faster than the
// line's 9600 baud brings them), is recorded as one meter line.
TEST(QtSerialPortRecording, AReplyArrivingByteByByteIsOneMeterLine) {
    const std::string out = in_child(false, [] {
        Pty pty;
        PortMap ports({{kCom, pty.path()}});
        QtSerialPort port(ports);
        std::ostringstream text;
        RecordingWriter writer(text);
        SessionRecorder recorder(writer, port.now());
        port.set_observer(&recorder);
        port.set_CommPort(kCom);
        port.set_PortOpen(true);
        const std::string reply = "Maker,R4622E,SN55250001,V3.05\r\n";
        for (const char byte : reply) {
            if (::write(pty.master(), &byte, 1) != 1) return std::string("no write");
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < 1) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        port.set_PortOpen(false);
        recorder.flush();
        std::istringstream in(text.str());
        std::string lines;
        for (const RecordedChunk& chunk : read_recording(in).chunks)
            if (chunk.kind == RecordedChunk::Kind::meter) lines += c_quote(chunk.bytes) + "\n";
        return lines;
    });
    EXPECT_EQ(out, "\"Maker,R4622E,SN55250001,V3.05\\r\\n\"\n");
}

// Keeps the bytes the port tells it received, in order.
struct ReceivedBytes : PortObserver {
    void opened(double, int, const std::string&) override {}
    void closed(double) override {}
    void speed(double, int) override {}
    void host_wrote(double, int, const std::string&) override {}
    void host_received(double, int, const std::string& bytes) override { told += bytes; }
    std::string told;
};

// An open port on a fresh pseudo-terminal, whose far end writes without blocking, told to an
// observer.
struct ObservedLine {
    ObservedLine() : ports(std::map<int, std::string>{{kCom, pty.path()}}), port(ports) {
        ::fcntl(pty.master(), F_SETFL, ::fcntl(pty.master(), F_GETFL) | O_NONBLOCK);
        port.set_observer(&observer);
        port.set_CommPort(kCom);
        port.set_PortOpen(true);
    }
    Pty pty;
    PortMap ports;
    QtSerialPort port;
    ReceivedBytes observer;
};

// A device that talks without a pause to a port nobody reads (an idle window after the search)
// fills the receive buffer to its 4,096 bytes and no further: the oldest bytes wait whole, what
// came after them is dropped, and only the bytes kept are told. Once read, the buffer takes again.
TEST(QtSerialPortReceiveBuffer, ATalkingDeviceFillsItToItsBoundAndNoFurther) {
    const std::string out = in_child(false, [] {
        ObservedLine line;
        Pty& pty = line.pty;
        QtSerialPort& port = line.port;
        const ReceivedBytes& observer = line.observer;
        // 40,000 bytes of the alphabet over and over, handed over as the line takes them.
        std::string talk;
        for (int i = 0; i < 40000; ++i) talk += static_cast<char>('a' + i % 26);
        const auto send = [&pty](const std::string& bytes) {
            QElapsedTimer spent;
            spent.start();
            for (std::size_t sent = 0; sent < bytes.size() && spent.elapsed() < 10000;) {
                const ssize_t put = ::write(pty.master(), bytes.data() + sent,
                                            std::min<std::size_t>(512, bytes.size() - sent));
                if (put > 0) sent += static_cast<std::size_t>(put);
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 200)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        };
        send(talk);
        std::ostringstream said;
        said << port.InBufferCount() << " waiting, " << observer.told.size() << " told; ";
        const std::string first = port.Input();
        said << (first == talk.substr(0, 4096) ? "the first 4096 bytes" : "other bytes") << "; ";
        send("after");
        said << port.InBufferCount() << " waiting; " << observer.told.size() << " told";
        port.set_PortOpen(false);
        return said.str();
    });
    EXPECT_EQ(out, "4096 waiting, 4096 told; the first 4096 bytes; 5 waiting; 4101 told");
}

// Bytes as runs of one byte: "1000 a, 96 e".
std::string runs(const std::string& bytes) {
    std::string text;
    for (std::size_t from = 0; from < bytes.size();) {
        const std::size_t to = std::min(bytes.find_first_not_of(bytes[from], from), bytes.size());
        text += (text.empty() ? "" : ", ") + std::to_string(to - from) + " " + bytes[from];
        from = to;
    }
    return text;
}

// Arrivals that do not divide the receive buffer's 4,096 bytes, each taken in before the next
// comes, the last one crossing the bound: of that one only the bytes that still had room are
// kept, and the observer is told those bytes and no others, as the program reads them.
struct ReceiveBoundCase {
    const char* name;
    std::size_t arrival_bytes;  // each arrival: this many of one letter, "a" first, then "b"...
    int arrivals;
    const char* told;  // what the observer hears and the program reads, as runs of a letter
};

void PrintTo(const ReceiveBoundCase& c, std::ostream* out) {
    *out << c.name;
}

class QtSerialPortReceiveBound : public ::testing::TestWithParam<ReceiveBoundCase> {};

TEST_P(QtSerialPortReceiveBound, TellsOnlyTheBytesItKeeps) {
    const ReceiveBoundCase& c = GetParam();
    const std::string out = in_child(false, [&c] {
        ObservedLine line;
        Pty& pty = line.pty;
        QtSerialPort& port = line.port;
        const ReceivedBytes& observer = line.observer;
        for (int i = 0; i < c.arrivals; ++i) {
            const std::string arrival(c.arrival_bytes, static_cast<char>('a' + i));
            const std::size_t told_before = observer.told.size();
            QElapsedTimer spent;
            spent.start();
            for (std::size_t sent = 0; sent < arrival.size() && spent.elapsed() < 5000;) {
                const ssize_t put =
                    ::write(pty.master(), arrival.data() + sent, arrival.size() - sent);
                if (put > 0) sent += static_cast<std::size_t>(put);
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            // Taken in: the observer has heard of it, and nothing more came for 100 ms.
            QElapsedTimer quiet;
            quiet.start();
            for (std::size_t told = told_before; spent.elapsed() < 5000;) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                if (observer.told.size() != told) {
                    told = observer.told.size();
                    quiet.restart();
                } else if (told != told_before && quiet.elapsed() >= 100) {
                    break;
                }
            }
        }
        const std::string read = port.Input();
        port.set_PortOpen(false);
        return "told " + runs(observer.told) + "; read " + runs(read);
    });
    EXPECT_EQ(out, std::string("told ") + c.told + "; read " + c.told);
}

INSTANTIATE_TEST_SUITE_P(ArrivalsAcrossIt, QtSerialPortReceiveBound,
                         ::testing::Values(ReceiveBoundCase{"Thousands", 1000, 5,
                                                            "1000 a, 1000 b, 1000 c, 1000 d, 96 e"},
                                           ReceiveBoundCase{"ThreeThousands", 3000, 2,
                                                            "3000 a, 1096 b"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace r462xe
