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

// The length of the UTF-8 character that starts `text`, or 0 when its first byte starts none
// (a byte that is no lead, an overlong or surrogate form, a character cut short).
inline std::size_t utf8_character_length(std::string_view text) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF) return 0;
    return length;
}

// A text as valid UTF-8, as the window and other programs take it: its UTF-8 characters as they
// are, and any other byte as its Latin-1 character. Such a byte is the meter's own, put into a
// text as it came: one character per byte.
inline std::string utf8_text(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    while (!text.empty()) {
        std::size_t length = utf8_character_length(text);
        if (length == 0) {
            length = 1;
            utf8 += utf8_from_latin1(text.substr(0, 1));
        } else {
            utf8 += text.substr(0, length);
        }
        text.remove_prefix(length);
    }
    return utf8;
}

}  // namespace r462xe
