// What the system's error codes mean for a serial port on Windows, written out here case by case:
// a missing COMn is "not there", one that another program holds is "in use", and the codes a
// pulled USB adapter answers end the port's transfers.
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>

#include "win32/serial_device.h"

namespace r462xe {
namespace {

struct ErrorCase {
    const char* name;
    DWORD error;
    PortFault opening;  // what a refused open means
    bool gone;          // whether an open port's transfer failing so means the device has gone
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
    return out << c.name;
}

class SystemErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SystemErrors, MeanWhatAUserCanActOn) {
    const ErrorCase& c = GetParam();
    const PortTrouble trouble = open_trouble("COM7", c.error);
    EXPECT_EQ(trouble.fault, c.opening);
    EXPECT_EQ(trouble.device, "COM7");
    // The system's own words go with it, not a number of the program's.
    EXPECT_FALSE(trouble.system_text.empty());
    EXPECT_EQ(trouble.system_text.find("system error"), std::string::npos) << trouble.system_text;
    EXPECT_EQ(device_gone_error(c.error), c.gone);
}

INSTANTIATE_TEST_SUITE_P(
    EachCode, SystemErrors,
    ::testing::Values(
        ErrorCase{"FileNotFound", ERROR_FILE_NOT_FOUND, PortFault::Absent, true},
        ErrorCase{"PathNotFound", ERROR_PATH_NOT_FOUND, PortFault::Absent, false},
        ErrorCase{"AccessDenied", ERROR_ACCESS_DENIED, PortFault::Held, true},
        ErrorCase{"SharingViolation", ERROR_SHARING_VIOLATION, PortFault::Held, false},
        ErrorCase{"NotReady", ERROR_NOT_READY, PortFault::Other, true},
        ErrorCase{"OperationAborted", ERROR_OPERATION_ABORTED, PortFault::Other, true},
        ErrorCase{"BadCommand", ERROR_BAD_COMMAND, PortFault::Other, true},
        ErrorCase{"GenFailure", ERROR_GEN_FAILURE, PortFault::Other, true},
        ErrorCase{"DeviceRemoved", ERROR_DEVICE_REMOVED, PortFault::Other, true},
        ErrorCase{"DeviceNotConnected", ERROR_DEVICE_NOT_CONNECTED, PortFault::Other, true},
        ErrorCase{"BadUnit", ERROR_BAD_UNIT, PortFault::Other, true},
        ErrorCase{"DevNotExist", ERROR_DEV_NOT_EXIST, PortFault::Other, true},
        ErrorCase{"InvalidParameter", ERROR_INVALID_PARAMETER, PortFault::Other, false},
        ErrorCase{"SemaphoreTimeout", ERROR_SEM_TIMEOUT, PortFault::Other, false},
        ErrorCase{"InvalidHandle", ERROR_INVALID_HANDLE, PortFault::Other, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SerialDevicePath, ReachesEveryComNumberAndKeepsAWholeDeviceName) {
    EXPECT_EQ(device_path("COM3"), L"\\\\.\\COM3");
    EXPECT_EQ(device_path("COM17"), L"\\\\.\\COM17");
    EXPECT_EQ(device_path("\\\\.\\COM4"), L"\\\\.\\COM4");
}

// A --port device that is not there, as a user mistypes one: a COM number no link names, a name
// no device has.
TEST(SerialDeviceExists, NotForADeviceThatIsNotThere) {
    EXPECT_FALSE(device_exists("COM250"));
    EXPECT_FALSE(device_exists("\\\\.\\no-such-serial-device"));
}

}  // namespace
}  // namespace r462xe
