// The Win32 window of the tests, and its controls read back through the system as a screen reader
// or the tooltip control meets them: each control of the window found in the order the window
// makes it, its text, state and tooltips asked of the system, never of the window object.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "win32/window.h"

namespace r462xe::test {

class NoErrorLog : public ErrorLog {
  public:
    void write_line(const std::string& line) override { ADD_FAILURE() << line; }
};

// The controls' models and the window on screen that follows them.
struct Window {
    Controls controls;
    NoErrorLog log;
    Win32Window window{controls, {}, log};
};

inline std::wstring class_of(HWND control) {
    wchar_t name[64] = {};
    GetClassNameW(control, name, 64);
    return name;
}

inline std::wstring text_of(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The window's controls in the order the system keeps them: creation order, top of the Z order
// first.
inline std::vector<HWND> controls_of(HWND window) {
    std::vector<HWND> controls;
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        controls.push_back(c);
    return controls;
}

inline HWND find(HWND window, const wchar_t* window_class, const wchar_t* text = nullptr) {
    for (HWND c : controls_of(window))
        if (_wcsicmp(class_of(c).c_str(), window_class) == 0 && (!text || text_of(c) == text))
            return c;
    return nullptr;
}

// Each control of the window on screen, by the name of its model, and the tooltip control with
// the port list's dropped list, where the entries' tooltips show.
struct Screen {
    HWND Label8, Label7, Label3, Label5, Label1, Label4, Label2, COM1, Command1, Command2,
        ProgressBar1, Frame1, Label6, Label9;
    HWND tips;
    HWND com1_entries;
};

// The controls in the order the window makes them: the captions before the values and the list
// they name, then the buttons, the bar, its frame, and the two red lines of text.
inline Screen screen_of(HWND window) {
    Screen screen{};
    struct Expected {
        HWND Screen::*control;
        const wchar_t* window_class;
    };
    const Expected order[] = {
        {&Screen::Label8, WC_STATICW},
        {&Screen::Label7, WC_STATICW},
        {&Screen::Label3, WC_STATICW},
        {&Screen::Label5, WC_STATICW},
        {&Screen::Label1, WC_STATICW},
        {&Screen::Label4, WC_STATICW},
        {&Screen::Label2, WC_STATICW},
        {&Screen::COM1, WC_COMBOBOXW},
        {&Screen::Command1, WC_BUTTONW},
        {&Screen::Command2, WC_BUTTONW},
        {&Screen::ProgressBar1, PROGRESS_CLASSW},
        {&Screen::Frame1, WC_BUTTONW},
        {&Screen::Label6, WC_STATICW},
        {&Screen::Label9, WC_STATICW},
    };
    const std::vector<HWND> controls = controls_of(window);
    EXPECT_EQ(controls.size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order) && i < controls.size(); ++i) {
        EXPECT_EQ(_wcsicmp(class_of(controls[i]).c_str(), order[i].window_class), 0)
            << "control " << i;
        screen.*order[i].control = controls[i];
    }
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof(combo);
    if (screen.COM1 && GetComboBoxInfo(screen.COM1, &combo)) screen.com1_entries = combo.hwndList;
    // The tooltip control is a window of its own that the window owns.
    struct Search {
        HWND owner;
        HWND found;
    } search{window, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND candidate, LPARAM lparam) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(lparam);
            if (GetWindow(candidate, GW_OWNER) != s.owner ||
                _wcsicmp(class_of(candidate).c_str(), TOOLTIPS_CLASSW) != 0)
                return TRUE;
            s.found = candidate;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    screen.tips = search.found;
    return screen;
}

}  // namespace r462xe::test
