#include "win32/error_log.h"

#include "system/windows/wide_text.h"
#include "win32/program_path.h"

namespace r462xe {

namespace {

// The program's name as command-line tools write it before their lines: its file name without
// ".exe".
std::string program_name() {
    return utf8(program_path().stem().wstring());
}

}  // namespace

void Win32ErrorLog::find_sink() {
    const auto usable = [](HANDLE handle) {
        return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
    };
    const auto console = [](HANDLE handle) {
        DWORD mode = 0;
        return GetConsoleMode(handle, &mode) != 0;
    };
    handle_ = GetStdHandle(STD_ERROR_HANDLE);
    if (usable(handle_)) {
        sink_ = console(handle_) ? Sink::Console : Sink::File;
        return;
    }
    // A window program started from a console has no standard error of its own; the lines go to
    // that console.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        handle_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
        if (usable(handle_)) {
            sink_ = Sink::Console;
            return;
        }
    }
    sink_ = Sink::Debugger;
}

void Win32ErrorLog::write_line(const std::string& line) {
    if (sink_ == Sink::Unknown) find_sink();
    const std::string text = program_name() + ": " + line;
    switch (sink_) {
        case Sink::Console: {
            const std::wstring wide_line = wide(text) + L"\r\n";
            DWORD written = 0;
            WriteConsoleW(handle_, wide_line.data(), static_cast<DWORD>(wide_line.size()), &written,
                          nullptr);
            break;
        }
        case Sink::File: {
            const std::string bytes = text + "\r\n";
            DWORD written = 0;
            WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
            break;
        }
        case Sink::Unknown:
        case Sink::Debugger:
            OutputDebugStringW((wide(text) + L"\n").c_str());
            break;
    }
}

}  // namespace r462xe
