/*
 * Checks SHA-256 digests written as text and finds the one a checksum list gives for a file name.
 * Accepted digests come back in lower case, so they compare as plain strings.
 */
#include "image/image_checksum.h"

#include <algorithm>

namespace r462xe {

namespace {

// 32 bytes, two hex digits each.
constexpr std::size_t kSha256Digits = 64;

char lower_hex_digit(char digit) {
    return digit >= 'A' && digit <= 'F' ? static_cast<char>(digit - 'A' + 'a') : digit;
}

bool hex_digit(char digit) {
    return (digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f') ||
           (digit >= 'A' && digit <= 'F');
}

}  // namespace

std::optional<std::string> sha256_text(std::string_view text) {
    if (text.size() != kSha256Digits || !std::ranges::all_of(text, hex_digit)) return std::nullopt;
    std::string digest(text);
    std::ranges::transform(digest, digest.begin(), lower_hex_digit);
    return digest;
}

std::optional<std::string> listed_sha256(std::string_view sums, std::string_view name) {
    // Reads line by line. A last line without a line feed is still read, because npos drops the
    // rest of the text.
    while (!sums.empty()) {
        const std::size_t end = sums.find('\n');
        std::string_view line = sums.substr(0, end);
        sums.remove_prefix(end == std::string_view::npos ? sums.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // A usable line is the 64 digits, one space, a mode mark (space or '*') and then exactly
        // the name.
        if (line.size() < kSha256Digits + 2 || line[kSha256Digits] != ' ') continue;
        const char mode = line[kSha256Digits + 1];
        if ((mode != ' ' && mode != '*') || line.substr(kSha256Digits + 2) != name) continue;
        // A line with the right name but bad digits is skipped, and the search goes on.
        if (auto digest = sha256_text(line.substr(0, kSha256Digits))) return digest;
    }
    return std::nullopt;
}

}  // namespace r462xe
