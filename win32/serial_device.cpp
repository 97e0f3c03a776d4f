#include "win32/serial_device.h"

#include "system/windows/system_error.h"
#include "system/windows/wide_text.h"

namespace r462xe {

std::wstring device_path(const std::string& device) {
    const std::wstring name = wide(device);
    if (name.starts_with(L"\\\\.\\")) return name;
    return L"\\\\.\\" + name;
}

bool device_exists(const std::string& device) {
    // Opened for no transfer at all; a port that another program holds refuses even that, and is
    // there.
    HANDLE handle = CreateFileW(device_path(device).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return true;
    }
    return open_trouble(device, GetLastError()).fault != PortFault::Absent;
}

bool device_gone_error(DWORD error) {
    switch (error) {
        case ERROR_NOT_READY:
        case ERROR_OPERATION_ABORTED:
        case ERROR_BAD_COMMAND:
        case ERROR_GEN_FAILURE:
        case ERROR_DEVICE_REMOVED:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_BAD_UNIT:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_FILE_NOT_FOUND:
        // An open handle of a removed USB adapter answers so.
        case ERROR_ACCESS_DENIED:
            return true;
        default:
            return false;
    }
}

// A serial port is opened for one program at a time: access denied means that another one holds
// it.
PortTrouble open_trouble(const std::string& device, DWORD error) {
    PortTrouble trouble{.device = device, .system_text = system_error_text(error)};
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            trouble.fault = PortFault::Absent;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            trouble.fault = PortFault::Held;
            break;
        default:
            trouble.fault = PortFault::Other;
            break;
    }
    return trouble;
}

}  // namespace r462xe
