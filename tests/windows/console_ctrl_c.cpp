// Presses Ctrl+C in the console of a program, for the tests under Wine: starts the program in a
// console of its own (its standard handles this helper's), waits until the file TRIGGER exists,
// then sends Ctrl+C to that console and ends with the program's exit status.
//   console_ctrl_c TRIGGER PROGRAM [ARGUMENT...]
// A console of its own, since a program started from a Linux shell under Wine has none that takes
// the event; Ctrl+C is the event Wine delivers this way (not Ctrl+Break).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The command line as the C runtime reads it back: each argument quoted, with the backslashes
// before a quote (its own or the closing one) doubled and its quotes escaped.
std::wstring command_line(int argc, wchar_t* argv[], int first) {
    std::wstring line;
    for (int i = first; i < argc; ++i) {
        if (!line.empty()) line += L' ';
        line += L'"';
        std::size_t backslashes = 0;
        for (const wchar_t* c = argv[i]; *c; ++c) {
            if (*c == L'\\') {
                ++backslashes;
            } else {
                if (*c == L'"') line.append(backslashes + 1, L'\\');
                backslashes = 0;
            }
            line += *c;
        }
        line.append(backslashes, L'\\');
        line += L'"';
    }
    return line;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc < 3) {
        std::fputs("usage: console_ctrl_c TRIGGER PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    std::wstring line = command_line(argc, argv, 2);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr,
                        nullptr, &start, &child)) {
        std::fprintf(stderr, "console_ctrl_c: cannot start the program (error %lu)\n",
                     GetLastError());
        return 2;
    }
    while (GetFileAttributesW(argv[1]) == INVALID_FILE_ATTRIBUTES) {
        if (WaitForSingleObject(child.hProcess, 100) == WAIT_OBJECT_0) break;
    }
    // Into the program's console, where this helper itself ignores the event.
    FreeConsole();
    if (!AttachConsole(child.dwProcessId) || !SetConsoleCtrlHandler(nullptr, TRUE) ||
        !GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        std::fprintf(stderr, "console_ctrl_c: no Ctrl+C sent (error %lu)\n", GetLastError());
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    return static_cast<int>(status);
}
