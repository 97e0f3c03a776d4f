// The Windows serial port on a real line under Wine: a pseudo-terminal that echoes every byte,
// which tests/windows/wine_serial_line.sh links as COM<R462XE_ECHO_COM>, and a COM number linked to
// nothing (R462XE_ABSENT_COM). What the port tells its observer (a recording) must be what went out
// and came back, in order, each byte once, whether the bytes arrive while the program dispatches
// events or the program reads them itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "serial/port_map.h"
#include "win32/serial_device.h"
#include "win32/serial_port.h"

namespace r462xe {
namespace {

// The COM number the wrapper gave in `variable`; the test fails without it.
int com_from(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value) ADD_FAILURE() << variable << " is not set: run tests/windows/wine_serial_line.sh";
    return value ? std::atoi(value) : 0;
}

std::string com_name(int number) {
    return "COM" + std::to_string(number);
}

// The observer's story as one line: "wrote ab, received ab, ..."
struct Story : PortObserver {
    std::string told;
    void add(const char* what, const std::string& bytes) {
        told += (told.empty() ? "" : ", ") + std::string(what) + " " + bytes;
    }
    void opened(double, int, const std::string&) override {}
    void closed(double) override {}
    void speed(double, int) override {}
    void host_wrote(double, int, const std::string& bytes) override { add("wrote", bytes); }
    void host_received(double, int, const std::string& bytes) override { add("received", bytes); }
};

// The program waits for the echo either dispatching events (the window's waits do) or not at all
// (a handler busy elsewhere), so that the port reads the bytes itself when the program asks.
enum class Wait { Dispatching, Busy };

// Long enough for a machine under load; a wait ends as soon as its bytes are there.
constexpr auto kEchoTimeLimit = std::chrono::seconds(10);

struct Step {
    std::string write;
    Wait wait;
    std::string read;  // what Input returns after the wait; "-" for no read
};

struct LineCase {
    const char* name;
    std::vector<Step> steps;
    const char* story;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) {
    return out << c.name;
}

class ObservedLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ObservedLine, TellsWhatWentOutAndCameBackInOrderOnce) {
    const int echo = com_from("R462XE_ECHO_COM");
    ASSERT_NE(echo, 0);
    const PortMap ports(std::map<int, std::string>{{echo, com_name(echo)}});
    Win32SerialPort port(ports);
    Story story;
    port.set_observer(&story);
    port.set_CommPort(echo);
    port.set_PortOpen(true);
    const auto dispatch = [] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    };
    for (const Step& step : GetParam().steps) {
        port.Output(step.write);
        // Dispatching: until the echo has been told. Busy: until it waits in the port, read by
        // nobody, with no event dispatched meanwhile.
        const auto until = std::chrono::steady_clock::now() + kEchoTimeLimit;
        while (std::chrono::steady_clock::now() < until) {
            if (step.wait == Wait::Dispatching) {
                dispatch();
                if (story.told.ends_with("received " + step.write)) break;
            } else if (port.InBufferCount() >= static_cast<int>(step.read.size())) {
                break;
            }
            Sleep(5);
        }
        // Bytes that arrive while events are dispatched are told as they come, so that a
        // recording gives the time they came; otherwise they are told when the program reads them.
        const std::string last_told =
            (step.wait == Wait::Dispatching ? "received " : "wrote ") + step.write;
        EXPECT_TRUE(story.told.ends_with(last_told)) << story.told;
        if (step.read == "-") continue;
        EXPECT_EQ(port.InBufferCount(), static_cast<int>(step.read.size()));
        EXPECT_EQ(port.Input(), step.read);
    }
    // What came and was not read is gone with the close: a port opened again starts empty.
    port.set_PortOpen(false);
    port.set_PortOpen(true);
    EXPECT_EQ(port.Input(), "");
    port.set_PortOpen(false);
    EXPECT_EQ(story.told, GetParam().story);
}

INSTANTIATE_TEST_SUITE_P(
    EchoedBytes, ObservedLine,
    ::testing::Values(
        LineCase{"ReadByTheProgram", {{"ping", Wait::Busy, "ping"}}, "wrote ping, received ping"},
        LineCase{"ArrivedWhileItWaits",
                 {{"ping", Wait::Dispatching, "ping"}},
                 "wrote ping, received ping"},
        LineCase{"ArrivedThenReadTogether",
                 {{"a1", Wait::Dispatching, "-"}, {"b2", Wait::Busy, "a1b2"}},
                 "wrote a1, received a1, wrote b2, received b2"},
        LineCase{"ArrivedAndClosedUnread",
                 {{"lost", Wait::Dispatching, "-"}},
                 "wrote lost, received lost"},
        LineCase{"ReadThenArrived",
                 {{"a1", Wait::Busy, "a1"}, {"b2", Wait::Dispatching, "b2"}},
                 "wrote a1, received a1, wrote b2, received b2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Which devices are there, read from the system on real devices: the echoing line is, a COM
// number linked to nothing is not, and opening it is refused as absent. (Wine lets a second handle
// open a serial device that one already holds, so a held port is read from its error code alone,
// in win32_serial_device_test.cpp.)
TEST(SerialLineDevices, AnAbsentPortIsToldFromOneThatIsThere) {
    const int echo = com_from("R462XE_ECHO_COM");
    const int absent = com_from("R462XE_ABSENT_COM");
    ASSERT_NE(echo, 0);
    ASSERT_NE(absent, 0);
    const PortMap ports(
        std::map<int, std::string>{{echo, com_name(echo)}, {absent, com_name(absent)}});
    EXPECT_TRUE(device_exists(com_name(echo)));
    EXPECT_FALSE(device_exists(com_name(absent)));
    Win32SerialPort port(ports);
    port.set_CommPort(absent);
    try {
        port.set_PortOpen(true);
        ADD_FAILURE() << com_name(absent) << " opened";
    } catch (const PortError& error) {
        EXPECT_EQ(error.trouble.fault, PortFault::Absent) << error.what();
    }
    port.set_CommPort(echo);
    port.set_PortOpen(true);
    EXPECT_TRUE(port.PortOpen());
}

}  // namespace
}  // namespace r462xe
