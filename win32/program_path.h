// Where the running program's executable is.
#pragma once

#include <filesystem>

namespace r462xe {

// The full path of the program's executable, in any letters.
std::filesystem::path program_path();

}  // namespace r462xe
