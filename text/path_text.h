// A path as the window's texts hold it, and back. The window's texts are UTF-8, so that a file or
// folder name reads as the system's file manager shows it, whatever its letters.
#pragma once

#include <filesystem>
#include <string>

namespace r462xe {

// The path in UTF-8: on POSIX systems the file name's bytes as they are (UTF-8 on any current
// desktop), on Windows its wide name converted. `fallback` when the name is no valid UTF-16.
inline std::string path_text(const std::filesystem::path& path, const std::string& fallback) {
    try {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    } catch (const std::exception&) {
        return fallback;
    }
}

// A path named in UTF-8, as the command line hands it over: on POSIX systems the bytes as they
// are, on Windows the wide name.
inline std::filesystem::path path_from_text(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace r462xe
