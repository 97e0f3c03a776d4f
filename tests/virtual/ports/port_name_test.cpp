// A port is named once: where the device is the port's own name, as Windows names its ports, the
// messages, the details and the tooltips say "COM3", not "COM3 (COM3)" or "COM3: COM3".
#include <gtest/gtest.h>

#include <string>

#include "ports/port_finding_rule.h"
#include "serial/port_name.h"
#include "upload/update_failure.h"

namespace r462xe {
namespace {

TEST(PortName, TheDeviceOnlyWhereItSaysMore) {
    struct Case {
        int port;
        const char* device;
        const char* expected;
    };
    const Case cases[] = {
        {3, "/dev/ttyUSB0", "COM3 (/dev/ttyUSB0)"},
        {3, "COM3", "COM3"},
        {3, "com3", "COM3"},
        {3, "\\\\.\\COM3", "COM3"},
        {3, "", "COM3"},
        {3, "COM30", "COM3 (COM30)"},  // the runner may lead a number to another port
        {12, "COM1", "COM12 (COM1)"},
        {12, "COM12", "COM12"},
    };
    for (const auto& c : cases) EXPECT_EQ(port_name(c.port, c.device), c.expected) << c.device;
}

TEST(PortName, OnceInTheDetailsAndTheTooltips) {
    PortFindings findings;
    findings[1] = {.kind = PortFindingKind::Silent, .trouble = {.device = "COM1"}};
    findings[3] = {
        .kind = PortFindingKind::Meter, .trouble = {.device = "COM3"}, .answer = "SN55250001"};
    PortDevices devices;
    devices[1] = "COM1";
    devices[3] = "COM3";
    devices[4] = "COM4";
    EXPECT_EQ(port_finding_line(1, findings[1]),
              "COM1: it opened, but nothing answered. Check that the meter is switched on and "
              "faces the cable.");
    EXPECT_EQ(port_tip(3, devices, findings),
              "COM3: an R462xE meter answered (serial number SN55250001).");
    EXPECT_EQ(port_tip(4, devices, findings), "COM4");
}

TEST(PortName, OnceInTheDetailsOfAFailedUpdate) {
    const UpdateFailureFacts facts{.failure = UpdateFailure::PortFailed,
                                   .phase = UpdatePhase::SendingBlocks,
                                   .block = 31,
                                   .port = 3,
                                   .device = "COM3",
                                   .system_text = "Invalid function.\r\n"};
    EXPECT_EQ(power_cycle_details(facts),
              "The port (COM3) failed during block 31 of 60 (Invalid function). Power cycle the "
              "meter, then press \"Upload Firmware\" again.\n");
}

}  // namespace
}  // namespace r462xe
