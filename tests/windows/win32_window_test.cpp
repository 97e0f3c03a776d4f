// The Win32 window as a screen reader and the keys meet it: the static text before each control
// that takes the focus names it, the bar carries its text as its own, and after an update the
// focus is back on the port list, not on "Upload Firmware".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/folder_links.h"
#include "win32/window.h"

namespace r462xe {
namespace {

class NoErrorLog : public ErrorLog {
  public:
    void write_line(const std::string& line) override { ADD_FAILURE() << line; }
};

std::wstring class_of(HWND control) {
    wchar_t name[64] = {};
    GetClassNameW(control, name, 64);
    return name;
}

std::wstring text_of(HWND control) {
    wchar_t text[256] = {};
    GetWindowTextW(control, text, 256);
    return text;
}

// The window's controls in the order the system keeps them: creation order, top of the Z order
// first.
std::vector<HWND> controls_of(HWND window) {
    std::vector<HWND> controls;
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        controls.push_back(c);
    return controls;
}

HWND find(HWND window, const wchar_t* window_class, const wchar_t* text = nullptr) {
    for (HWND c : controls_of(window))
        if (_wcsicmp(class_of(c).c_str(), window_class) == 0 && (!text || text_of(c) == text))
            return c;
    return nullptr;
}

struct Window {
    Controls controls;
    NoErrorLog log;
    Win32Window window{controls, {}, log};
};

TEST(Win32Window, EachControlThatTakesTheFocusIsNamed) {
    Window w;
    const std::vector<HWND> controls = controls_of(w.window.hwnd());
    int focusable = 0;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (!(GetWindowLongW(controls[i], GWL_STYLE) & WS_TABSTOP)) continue;
        ++focusable;
        const std::wstring kind = class_of(controls[i]);
        if (_wcsicmp(kind.c_str(), L"ComboBox") == 0) {
            // Named by the static text just before it.
            ASSERT_GT(i, 0u);
            EXPECT_EQ(class_of(controls[i - 1]), L"Static");
            EXPECT_EQ(text_of(controls[i - 1]), L"COM Port :");
        } else {
            EXPECT_FALSE(text_of(controls[i]).empty()) << "a " << kind.size() << "-letter class";
        }
    }
    EXPECT_EQ(focusable, 3);
}

TEST(Win32Window, TheBarCarriesItsTextAsItsOwn) {
    Window w;
    HWND bar = find(w.window.hwnd(), L"msctls_progress32");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(text_of(bar), L"Progress");
    w.controls.ProgressBar1.set_text("Block 31 of 60 - about 33 s left");
    EXPECT_EQ(text_of(bar), L"Block 31 of 60 - about 33 s left");
    w.controls.ProgressBar1.set_text("");
    EXPECT_EQ(text_of(bar), L"Progress");
}

// "Upload Firmware" pressed from the keys: the update disables it, then the other two, and gives
// all three back at its end.
TEST(Win32Window, AfterAnUpdateTheFocusIsOnThePortList) {
    Window w;
    HWND window = w.window.hwnd();
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    ASSERT_EQ(GetActiveWindow(), window);
    HWND upload = find(window, L"Button", L"Upload Firmware");
    HWND list = find(window, L"ComboBox");
    ASSERT_NE(upload, nullptr);
    w.controls.Command2.set_enabled(true);
    SetFocus(upload);
    ASSERT_EQ(GetFocus(), upload);
    w.controls.Command2.set_enabled(false);
    w.controls.Command1.set_enabled(false);
    w.controls.COM1.set_enabled(false);
    w.controls.Command1.set_enabled(true);
    w.controls.COM1.set_enabled(true);
    w.controls.Command2.set_enabled(true);
    EXPECT_EQ(GetFocus(), list);
}

// A folder named on a line of its own in a box's details opens from there; a file, and a folder
// without the indent of a line of its own, stay text.
TEST(FolderLinks, AFolderOnALineOfItsOwnBecomesALink) {
    const auto is_folder = [](const std::wstring& path) { return path == L"C:\\users\\me\\x"; };
    std::vector<std::wstring> linked;
    EXPECT_EQ(with_folder_links(L"Places looked, in order:\n  C:\\users\\me\\x\\IMAGE.QF\n"
                                L"Your own folder:\n  C:\\users\\me\\x\nC:\\users\\me\\x",
                                is_folder, linked),
              L"Places looked, in order:\n  C:\\users\\me\\x\\IMAGE.QF\nYour own folder:\n"
              L"  <a href=\"C:\\users\\me\\x\">C:\\users\\me\\x</a>\nC:\\users\\me\\x");
    EXPECT_EQ(linked, std::vector<std::wstring>{L"C:\\users\\me\\x"});
    EXPECT_EQ(with_folder_links(L"no folder here", is_folder, linked), L"no folder here");
    EXPECT_TRUE(linked.empty());
}

// The box reads a link also in text that came from elsewhere (a meter's quoted reply): a click
// opens only a folder the details made a link.
TEST(FolderLinks, OnlyAFolderMadeALinkOpens) {
    const auto is_folder = [](const std::wstring& path) { return path == L"C:\\users\\me\\x"; };
    std::vector<std::wstring> linked;
    with_folder_links(
        L"The meter answered \"<a href=\"C:\\Windows\\System32\\calc.exe\">x</a>\"\n"
        L"Your own folder:\n  C:\\users\\me\\x",
        is_folder, linked);
    EXPECT_TRUE(may_open(L"C:\\users\\me\\x", linked));
    EXPECT_FALSE(may_open(L"C:\\Windows\\System32\\calc.exe", linked));
    EXPECT_FALSE(may_open(L"C:\\users\\me", linked));
    EXPECT_FALSE(may_open(L"C:\\users\\me\\x", {}));
}

}  // namespace
}  // namespace r462xe
