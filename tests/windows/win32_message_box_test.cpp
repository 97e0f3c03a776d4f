// The message boxes of an unattended run press their own OK once the time given in seconds has
// passed; a box without that waits for its user. Watched from a second thread while the test's
// thread waits in the box, as a user would see it.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "win32/message_boxes.h"

namespace r462xe::test {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// The dialog box that `thread` shows now; null when none. Reads no text, so that it never waits
// for that thread.
HWND box_of(DWORD thread) {
    HWND found = nullptr;
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM lparam) -> BOOL {
            wchar_t name[16] = L"";
            GetClassNameW(window, name, 16);
            if (lstrcmpW(name, L"#32770") != 0) return TRUE;
            *reinterpret_cast<HWND*>(lparam) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

struct Watched {
    std::vector<bool> showing;  // at each look
    bool answered_by_watch = false;
};

// Shows a box on this thread. From another one, looks whether it shows `looks` seconds after it
// appeared, and presses its OK `answer_at` seconds after it appeared when it is still there.
Watched show_watched(Win32MessageBoxes& boxes, const std::vector<double>& looks, double answer_at) {
    const DWORD thread = GetCurrentThreadId();
    std::atomic<bool> appeared{false};
    std::atomic<bool> done{false};
    Clock::time_point shown_at;
    Watched watched;
    // The moment the box appears: the observer is told just before it does.
    boxes.set_observer([&](const std::string&, const std::string&, const std::string&) {
        shown_at = Clock::now();
        appeared = true;
    });
    std::thread watch([&] {
        while (!appeared && !done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto since = [&] { return Seconds(Clock::now() - shown_at).count(); };
        for (double look : looks) {
            while (!done && since() < look)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            watched.showing.push_back(box_of(thread) != nullptr);
        }
        while (!done && since() < answer_at)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done) return;
        watched.answered_by_watch = true;
        if (HWND box = box_of(thread)) PostMessageW(box, TDM_CLICK_BUTTON, IDOK, 0);
    });
    boxes.show("The update is complete.", "r462xe-fwupdate", MsgIcon::Information, "");
    done = true;
    watch.join();
    return watched;
}

TEST(Win32MessageBoxes, AnUnattendedBoxAnswersItselfAfterTheSecondsGiven) {
    Win32MessageBoxes boxes;
    boxes.set_auto_answer(1.0);
    // Still there after 0.3 s; gone by itself well before 4 s.
    const Watched watched = show_watched(boxes, {0.3}, 4.0);
    EXPECT_EQ(watched.showing, std::vector<bool>{true});
    EXPECT_FALSE(watched.answered_by_watch);
}

TEST(Win32MessageBoxes, ABoxWithoutAnAnswerWaitsForItsUser) {
    Win32MessageBoxes boxes;
    const Watched watched = show_watched(boxes, {0.3, 1.2}, 1.3);
    EXPECT_EQ(watched.showing, (std::vector<bool>{true, true}));
    EXPECT_TRUE(watched.answered_by_watch);
}

}  // namespace
}  // namespace r462xe::test
