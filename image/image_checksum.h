// The SHA-256 an image is expected to have: written out by whoever gave the image, or listed in a
// SHA256SUMS file beside it (the lines `sha256sum` writes). A copy damaged on its way would
// otherwise go to the meter, which checks each block on the wire but not the file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace r462xe {

// The file beside the image that lists the digests of the files in its folder.
inline constexpr const char* kChecksumFileName = "SHA256SUMS";
// Read no more of it than this: a list of a few files, not a file to wait for.
inline constexpr std::size_t kChecksumFileLimit = 1 << 20;

// `text` as a SHA-256 in lower-case hexadecimal: 64 hexadecimal digits in either case, nothing
// around them; none otherwise.
std::optional<std::string> sha256_text(std::string_view text);

// The digest that the first line for the file `name` lists in `sums`: a line of 64 hexadecimal
// digits, a blank, a blank or "*" (binary mode), and the name, ending in LF or CR LF. None when
// no such line names the file.
std::optional<std::string> listed_sha256(std::string_view sums, std::string_view name);

}  // namespace r462xe
