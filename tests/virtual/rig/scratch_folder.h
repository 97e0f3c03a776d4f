// A folder of its own under the system's temporary folder, removed with everything in it at the
// end, and a whole file read back as bytes: for the tests of the system's files.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace r462xe::testing {

class ScratchFolder {
  public:
    // The folder's name starts with `prefix`.
    explicit ScratchFolder(const std::string& prefix) {
        static std::mt19937_64 random(std::random_device{}());
        const auto temp = std::filesystem::temp_directory_path();
        do {
            path_ = temp / (prefix + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline std::string read_all(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    return text.str();
}

}  // namespace r462xe::testing
