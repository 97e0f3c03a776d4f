#include "win32/program_path.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace r462xe {

std::filesystem::path program_path() {
    // The path may be longer than MAX_PATH: grow the buffer until it holds the whole.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) throw std::runtime_error("GetModuleFileNameW failed");
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace r462xe
