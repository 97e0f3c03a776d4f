// A meter's cable on a port the search does not reach (above COM16): when no meter is found, the
// start-up search tells standard error, and the no-meter messages' details name each such port and
// say what to do, in the words of the system's way of numbering its ports. The search still looks
// at COM1 to COM16 only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "rig/window_rig.h"

namespace r462xe {
namespace {

constexpr const char* kCom20 =
    "COM20: a serial port above COM16, which the search does not reach: it looks at COM1 to "
    "COM16. To search it, give it a free number from COM1 to COM16: in Device Manager, open the "
    "port's Properties, then Port Settings, Advanced, and choose its COM Port Number; then press "
    "\"Auto Search COM Port\".";
constexpr const char* kCom17 =
    "COM17: a serial port above COM16, which the search does not reach: it looks at COM1 to "
    "COM16. To search it, give it a free number from COM1 to COM16: in Device Manager, open the "
    "port's Properties, then Port Settings, Advanced, and choose its COM Port Number; then press "
    "\"Auto Search COM Port\".";
constexpr const char* kUsb16 =
    "/dev/ttyUSB16: a serial device beyond the sixteen that COM1 to COM16 name, which the search "
    "does not reach. Unplug the serial devices that are not the meter's cable, then start this "
    "program again.";
constexpr const char* kSilent3 =
    "COM3 (/dev/ttyV3): it opened, but nothing answered. Check that the meter is switched on and "
    "faces the cable.";
constexpr const char* kNoPort =
    "No serial port could be opened: check that the cable is plugged in.";

struct ReachCase {
    const char* name;
    PortsOutOfReach out_of_reach;
    bool silent_port_3;                    // a port in reach where nothing answers
    std::vector<std::string> details;      // of the message after "Auto Search COM Port"
    std::vector<std::string> at_start_up;  // on standard error after the start-up search
};

void PrintTo(const ReachCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<std::string> lines_of(const std::string& details) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = details.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(details.substr(start, end - start));
    return lines;
}

class OutOfReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(OutOfReach, NamedWhenNoMeterIsFound) {
    const ReachCase& c = GetParam();
    testing::WindowRig rig;
    rig.world.port.set_ports_out_of_reach(c.out_of_reach);
    if (c.silent_port_3) rig.world.add_port(3);
    rig.load();
    std::vector<std::string> logged;
    for (const auto& line : rig.world.error_log.lines) logged.push_back(line.line);
    EXPECT_EQ(logged, c.at_start_up);
    EXPECT_TRUE(rig.world.messages.shown.empty());

    rig.handle([&] { rig.form.Command1_Click(); });
    ASSERT_EQ(rig.world.messages.shown.size(), 1u);
    EXPECT_EQ(rig.world.messages.shown[0].title, "Can't find the meter");
    EXPECT_EQ(rig.world.messages.shown[0].text,
              "Please ensure connection and the meter is turned on.");
    EXPECT_EQ(lines_of(rig.world.messages.shown[0].details), c.details);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, OutOfReach,
    ::testing::Values(ReachCase{"WindowsTwoAbove16",
                                {PortNumbering::system_com, {"COM17", "COM20"}},
                                false,
                                {kCom17, kCom20},
                                {kCom17, kCom20}},
                      ReachCase{"WindowsBesideASilentPort",
                                {PortNumbering::system_com, {"COM20"}},
                                true,
                                {kSilent3, kCom20},
                                {kCom20}},
                      ReachCase{"LinuxSeventeenthDevice",
                                {PortNumbering::device_order, {"/dev/ttyUSB16"}},
                                false,
                                {kUsb16},
                                {kUsb16}},
                      ReachCase{"NothingOutOfReach", {}, false, {kNoPort}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A meter found in reach: nothing is said of the ports beyond.
TEST(OutOfReachWithAMeter, NothingIsSaid) {
    testing::WindowRig rig;
    rig.world.port.set_ports_out_of_reach({PortNumbering::system_com, {"COM20"}});
    rig.world.add_meter(3);
    rig.load();
    EXPECT_TRUE(rig.world.error_log.lines.empty());
    EXPECT_EQ(rig.form.Label4.caption(), "V3.05");
}

}  // namespace
}  // namespace r462xe
