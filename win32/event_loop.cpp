#include "win32/event_loop.h"

#include <cmath>

#include "front_end/nesting.h"

namespace r462xe {

namespace {

// A dialog box of the system's own class: the message boxes.
bool is_dialog(HWND window) {
    wchar_t name[16] = L"";
    GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return lstrcmpW(name, L"#32770") == 0;
}

}  // namespace

Win32EventLoop::Win32EventLoop() {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&start_);
}

double Win32EventLoop::now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart - start_.QuadPart) /
           static_cast<double>(frequency_.QuadPart);
}

void Win32EventLoop::dispatch(MSG& message) {
    // Tab, Space, Enter and Escape act as in a dialog on the window they are typed into: the
    // program's window or a message box, also while a handler waits with a box on screen.
    if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) {
        const HWND root = GetAncestor(message.hwnd, GA_ROOT);
        if (root && (root == dialog_window_ || is_dialog(root)) && IsDialogMessageW(root, &message))
            return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void Win32EventLoop::do_events() {
    const Nesting depth(dispatch_depth_);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // For the loop that runs the program.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        dispatch(message);
    }
}

void Win32EventLoop::wait_for_events(double deadline) {
    const Nesting depth(dispatch_depth_);
    const double remaining = deadline - now();
    if (remaining > 0) {
        // Blocks in the system until a message arrives or the deadline passes; a message already
        // waiting ends the wait at once.
        const auto milliseconds = static_cast<DWORD>(std::ceil(remaining * 1000.0));
        MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    do_events();
}

int Win32EventLoop::run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) dispatch(message);
    return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 0;
}

}  // namespace r462xe
