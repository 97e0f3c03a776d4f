// The error log on Win32.
#pragma once

#include <windows.h>

#include <string>

#include "ui/platform.h"

namespace r462xe {

// Standard error when the program has one (a console, a file or a pipe), else the console of the
// program that started it, else the debugger's output; each line after the program's name, as
// command-line tools write it.
class Win32ErrorLog : public ErrorLog {
  public:
    void write_line(const std::string& line) override;

  private:
    enum class Sink { Unknown, Console, File, Debugger };
    void find_sink();

    Sink sink_ = Sink::Unknown;
    HANDLE handle_ = nullptr;
};

}  // namespace r462xe
