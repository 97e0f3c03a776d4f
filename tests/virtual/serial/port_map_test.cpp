// Which device each COM number names. Plain rules, no devices needed.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "serial/port_map.h"

namespace r462xe {
namespace {

// The numbers follow the serial devices the system lists.
struct NumberingCase {
    // Printed by PrintTo and used as the generated test name, so each case's name must be unique
    // and a valid test-name identifier.
    const char* name;
    std::vector<std::vector<std::string>> scans;  // what the system lists, one scan after another
    // Compared against device_for(1), device_for(2), …; value_or("") turns "no device" into "". A
    // trailing "" checks that the number after the last device stays free.
    std::vector<std::string> expected;            // COM1, COM2, ... afterwards ("" = none)
    std::set<std::string> consoles = {};          // the devices that carry the system's console
};

// Lets gtest print only the case's name in failure messages.
void PrintTo(const NumberingCase& c, std::ostream* out) {
    *out << c.name;
}

class DeviceOrder : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(DeviceOrder, AssignsNumbersAsExpected) {
    PortMap ports(PortNumbering::device_order);
    // Each scan goes in turn through the same PortMap with the same consoles, so later scans test
    // that earlier numbers stay put.
    for (const auto& scan : GetParam().scans) ports.add_devices(scan, GetParam().consoles);
    // COM numbers start at 1, so index i is checked against COM i+1.
    for (std::size_t i = 0; i < GetParam().expected.size(); ++i) {
        const auto device = ports.device_for(static_cast<int>(i) + 1);
        EXPECT_EQ(device.value_or(""), GetParam().expected[i]) << "COM" << i + 1;
    }
}

// For example, in usb_then_acm_then_rest, ttyUSB0 takes COM1, ttyACM0 COM2, ttyS0 and ttyS1 COM3
// and COM4, and COM5 stays empty. In late_device_takes_lowest_free_number, the second scan's new
// devices fill COM2 and COM3, USB before ACM.
INSTANTIATE_TEST_SUITE_P(
    Scans, DeviceOrder,
    ::testing::Values(
        NumberingCase{"usb_then_acm_then_rest",
                      {{"/dev/ttyS0", "/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyS1"}},
                      {"/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS1", ""}},
        NumberingCase{
            "natural_order_within_group",
            {{"/dev/ttyUSB10", "/dev/ttyUSB2", "/dev/ttyUSB1", "/dev/ttyS10", "/dev/ttyS9"}},
            {"/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyS9", "/dev/ttyS10"}},
        NumberingCase{
            "known_devices_keep_their_numbers",
            {{"/dev/ttyUSB1", "/dev/ttyS0"}, {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyS0"}},
            {"/dev/ttyUSB1", "/dev/ttyS0", "/dev/ttyUSB0", ""}},
        NumberingCase{"unplugged_device_keeps_its_number",
                      {{"/dev/ttyUSB0", "/dev/ttyUSB1"}, {"/dev/ttyUSB1"}},
                      {"/dev/ttyUSB0", "/dev/ttyUSB1", ""}},
        NumberingCase{"late_device_takes_lowest_free_number",
                      {{"/dev/ttyUSB0"}, {"/dev/ttyACM3", "/dev/ttyUSB0", "/dev/ttyUSB7"}},
                      {"/dev/ttyUSB0", "/dev/ttyUSB7", "/dev/ttyACM3", ""}},
        NumberingCase{"no_devices", {{}}, {"", ""}},
        NumberingCase{"console_takes_no_number",
                      {{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"}},
                      {"/dev/ttyUSB0", "/dev/ttyS1", ""},
                      {"/dev/tty0", "/dev/ttyS0"}},
        NumberingCase{"console_takes_no_number_in_later_scans",
                      {{"/dev/ttyUSB0"}, {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyS1"}},
                      {"/dev/ttyUSB0", "/dev/ttyS1", ""},
                      {"/dev/ttyS0"}},
        NumberingCase{"console_on_usb_adapter",
                      {{"/dev/ttyUSB0", "/dev/ttyUSB1"}},
                      {"/dev/ttyUSB1", ""},
                      {"/dev/ttyUSB0"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ConsoleCase {
    const char* name;
    std::string active;  // what /sys/class/tty/console/active holds
    std::set<std::string> expected;
};

void PrintTo(const ConsoleCase& c, std::ostream* out) {
    *out << c.name;
}

class ConsoleDevices : public ::testing::TestWithParam<ConsoleCase> {};

// The active file's names, split on blanks, each get "/dev/" in front; a set makes order and
// repeats irrelevant.
TEST_P(ConsoleDevices, NameTheDevicesOfTheConsole) {
    EXPECT_EQ(console_devices(GetParam().active), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    ActiveFile, ConsoleDevices,
    ::testing::Values(ConsoleCase{"two_consoles", "tty0 ttyS0\n", {"/dev/tty0", "/dev/ttyS0"}},
                      ConsoleCase{"serial_console_only", "ttyS0\n", {"/dev/ttyS0"}},
                      ConsoleCase{"board_console", "ttyAMA0\n", {"/dev/ttyAMA0"}},
                      ConsoleCase{"extra_blanks", " ttyS1  tty1 \n", {"/dev/tty1", "/dev/ttyS1"}},
                      ConsoleCase{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Twenty devices are listed but only COM1 to COM16 get one, in natural order, so ttyUSB15 is the
// last numbered.
TEST(DeviceOrder, SixteenNumbersAtMost) {
    std::vector<std::string> devices;
    for (int i = 0; i < 20; ++i) devices.push_back("/dev/ttyUSB" + std::to_string(i));
    PortMap ports(PortNumbering::device_order);
    ports.add_devices(devices);
    EXPECT_EQ(ports.device_for(16), "/dev/ttyUSB15");
    EXPECT_FALSE(ports.device_for(17));
}
// Windows numbers its ports itself, whatever devices were listed.
TEST(SystemNumbering, ComNumberIsTheSystemsOwn) {
    // With system numbering, device_for(n) gives "COMn" even for numbers never listed, such as
    // COM1, COM10 and COM16.
    PortMap ports(PortNumbering::system_com);
    ports.add_devices({"COM7", "COM2"});
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "COM1"}, {2, "COM2"}, {7, "COM7"}, {10, "COM10"}, {16, "COM16"}};
    for (const auto& [port, device] : cases) EXPECT_EQ(ports.device_for(port), device) << port;
}

TEST(GivenPorts, AreTheOnlyOnes) {
    // With a given map, listed devices are ignored: ttyUSB0 gets no number, so COM1 stays empty.
    PortMap ports({{3, "/dev/pts/7"}});
    ports.add_devices({"/dev/ttyUSB0"});
    EXPECT_FALSE(ports.device_for(1));
    EXPECT_EQ(ports.device_for(3), "/dev/pts/7");
}

// Which of the ports the system lists no number reaches: the search looks at COM1 to COM16 only.
TEST(OutOfReach, ThePortsNoNumberReaches) {
    std::vector<std::string> sixteen;
    for (int i = 0; i < 16; ++i) sixteen.push_back("/dev/ttyUSB" + std::to_string(i));
    // full uses every number; roomy leaves fifteen free, so nothing it lists is out of reach.
    PortMap full(PortNumbering::device_order);
    full.add_devices(sixteen);
    PortMap roomy(PortNumbering::device_order);
    roomy.add_devices({"/dev/ttyUSB0"});
    const PortMap windows(PortNumbering::system_com);
    const PortMap given({{3, "COM20"}});

    struct Case {
        const char* name;
        // Held by reference to the maps built above, which outlive the cases.
        const PortMap& ports;
        std::vector<std::string> listed;
        std::set<std::string> excluded;
        std::vector<std::string> expected;
    };
    std::vector<std::string> listed_full = sixteen;
    // ttyS0 is passed as excluded, like a console, so only ttyUSB16 and ttyACM0 remain out of
    // reach.
    listed_full.insert(listed_full.end(), {"/dev/ttyS0", "/dev/ttyUSB16", "/dev/ttyACM0"});
    // The expected lists are sorted, with duplicates removed, whatever the listing order: COM20
    // and COM17 come back as COM17, COM20. On Windows the "COM" prefix matches in any case (com5
    // is in reach, Com21 is not). Names that are not COM1 to COM16 exactly, such as COM0, COM007
    // or CNCA0, are out of reach.
    const Case cases[] = {
        {"windows_above_16",
         windows,
         {"COM3", "COM20", "COM17", "COM16", "COM1"},
         {},
         {"COM17", "COM20"}},
        {"windows_any_case", windows, {"com5", "Com21"}, {}, {"Com21"}},
        {"windows_other_names",
         windows,
         {"COM0", "COM007", "CNCA0", "COM100"},
         {},
         {"CNCA0", "COM0", "COM007", "COM100"}},
        {"windows_listed_twice", windows, {"COM20", "COM20"}, {}, {"COM20"}},
        {"windows_none_listed", windows, {}, {}, {}},
        {"linux_sixteen_taken",
         full,
         listed_full,
         {"/dev/ttyS0"},
         {"/dev/ttyUSB16", "/dev/ttyACM0"}},
        {"linux_numbers_left", roomy, {"/dev/ttyUSB0", "/dev/ttyUSB1"}, {}, {}},
        {"given_ports", given, {"COM21", "COM3"}, {}, {}},
    };
    // The map's name goes with each failure, since the cases share one test.
    for (const auto& c : cases)
        EXPECT_EQ(c.ports.out_of_reach(c.listed, c.excluded), c.expected) << c.name;
}

}  // namespace
}  // namespace r462xe
