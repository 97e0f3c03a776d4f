// The update history on Qt.
#pragma once

#include <string>

#include "front_end/file_update_history.h"

namespace r462xe {

// The history in the user's state folder; the image's hash from Qt's.
class QtUpdateHistory : public FileUpdateHistory {
  public:
    std::string sha256(const std::string& bytes) override;
};

}  // namespace r462xe
