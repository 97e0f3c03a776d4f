// Windows lists its serial ports under HKLM\HARDWARE\DEVICEMAP\SERIALCOMM: one value for each
// port its drivers have made, the data the port's name ("COM20"), the name a user gives Device
// Manager.
#include <windows.h>

#include "system/serial_ports.h"
#include "system/windows/wide_text.h"

namespace r462xe {

std::vector<std::string> system_serial_ports() {
    std::vector<std::string> ports;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS)
        return ports;
    for (DWORD index = 0;; ++index) {
        wchar_t value_name[256];
        DWORD name_length = static_cast<DWORD>(std::size(value_name));
        wchar_t data[256];
        DWORD data_bytes = sizeof data;
        DWORD type = 0;
        const LONG result = RegEnumValueW(key, index, value_name, &name_length, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &data_bytes);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS || type != REG_SZ) continue;
        std::wstring port(data, data_bytes / sizeof(wchar_t));
        while (!port.empty() && port.back() == L'\0') port.pop_back();
        if (!port.empty()) ports.push_back(utf8(port));
    }
    RegCloseKey(key);
    return ports;
}

}  // namespace r462xe
