// The update history on Win32.
#pragma once

#include <string>

#include "front_end/file_update_history.h"
#include "win32/sha256.h"

namespace r462xe {

// The history in the user's local application data folder; the image's hash from the system's
// cryptography.
class Win32UpdateHistory : public FileUpdateHistory {
  public:
    std::string sha256(const std::string& bytes) override { return sha256_hex(bytes); }
};

}  // namespace r462xe
