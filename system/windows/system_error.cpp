#include "system/windows/system_error.h"

#include "system/windows/wide_text.h"
#include "text/system_words.h"

namespace r462xe {

std::string system_error_text(DWORD error) {
    wchar_t buffer[512];
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    if (length == 0) return "system error " + std::to_string(error);
    // The text goes into sentences of the program's own, which end with their own full stop.
    return system_words(utf8(std::wstring(buffer, length)));
}

}  // namespace r462xe
