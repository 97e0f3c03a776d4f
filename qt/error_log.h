// The error log on Qt.
#pragma once

#include <string>

#include "ui/platform.h"

namespace r462xe {

// Standard error, each line after the program's name, as command-line tools write it.
class QtErrorLog : public ErrorLog {
  public:
    void write_line(const std::string& line) override;
};

}  // namespace r462xe
