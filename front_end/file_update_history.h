// The update history in the user's state folder, written through the system's file locking and
// stamped with the system's local time; each front end adds the SHA-256 of its system or toolkit.
#pragma once

#include <filesystem>
#include <string>

#include "ui/platform.h"

namespace r462xe {

class FileUpdateHistory : public UpdateHistory {
  public:
    std::filesystem::path file() override;
    RecordWrite append(const std::string& header, const std::string& record) override;
    LocalTime local_time() override;
};

}  // namespace r462xe
