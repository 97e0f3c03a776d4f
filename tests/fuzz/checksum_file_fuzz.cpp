// A SHA256SUMS file beside the image: whatever it holds, a digest read from it is 64 lower-case
// hexadecimal digits that its own line holds, in some case.
#include <algorithm>
#include <cstdint>
#include <string>

#include "image/image_checksum.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto digest = r462xe::listed_sha256(text, "R462XE_V307_20200521.QF");
    if (!digest) return 0;
    if (digest->size() != 64 || !std::ranges::all_of(*digest, [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        })) {
        __builtin_trap();
    }
    std::string lower = text;
    std::ranges::transform(lower, lower.begin(), [](char c) {
        return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    if (lower.find(*digest + " ") == std::string::npos) __builtin_trap();
    return 0;
}
