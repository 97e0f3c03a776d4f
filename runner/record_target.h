// Where `--record` may write: never over a file the update needs (the firmware image, the update
// history), however the file is named, and never into a FIFO, whose opening waits for a reader
// that may never come, and which no signal then ends.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace r462xe::runner {

// A file that a recording must not overwrite, and what it is ("the firmware image").
struct KeptFile {
    std::filesystem::path path;
    std::string what;
};

// Why `record` cannot take the recording; empty when it can (or when only opening it can tell).
std::string record_target_refusal(const std::filesystem::path& record,
                                  const std::vector<KeptFile>& kept);

}  // namespace r462xe::runner
