// The program's texts are UTF-8; the meter's replies are bytes, one character each (Latin-1), and
// become texts here.
#pragma once

#include <string>
#include <string_view>

namespace r462xe {

// Each Latin-1 byte as its character in UTF-8: ASCII stays as it is, 0x80 to 0xFF become two
// bytes (0xE9, e acute, becomes C3 A9).
inline std::string utf8_from_latin1(std::string_view latin1) {
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

}  // namespace r462xe
