// The Win32 window as a screen reader and the keys meet it: the static text before each control
// that takes the focus names it, the bar carries its text as its own, and the focus follows the
// controls the procedures enable and disable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/windows/win32_window_rig.h"
#include "win32/folder_links.h"

namespace r462xe::test {
namespace {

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

// Where the focus is after the procedures disable and enable the controls, the window active: a
// button that started something gives the focus to the port list when that is enabled, so that a
// stray Space does not start it again; a control disabled while it has the focus leaves it to the
// window, whose keys keep working, until it is enabled again.
TEST(Win32Window, TheFocusFollowsTheEnabledControls) {
    enum class Model { COM1, Command1, Command2 };
    struct Step {
        Model control;
        bool enabled;
    };
    struct Case {
        const char* name;
        HWND Screen::*focused;  // before the steps
        std::vector<Step> steps;
        HWND Screen::*expected;  // null: the window itself
    };
    const std::vector<Case> cases = {
        {"an update from Upload Firmware",
         &Screen::Command2,
         {{Model::Command2, false},
          {Model::Command1, false},
          {Model::COM1, false},
          {Model::Command1, true},
          {Model::COM1, true},
          {Model::Command2, true}},
         &Screen::COM1},
        {"a search from Auto Search COM Port",
         &Screen::Command1,
         {{Model::Command1, false},
          {Model::Command2, false},
          {Model::COM1, false},
          {Model::COM1, true},
          {Model::Command1, true}},
         &Screen::COM1},
        {"the port list disabled", &Screen::COM1, {{Model::COM1, false}}, nullptr},
        {"the port list disabled, then enabled",
         &Screen::COM1,
         {{Model::COM1, false}, {Model::COM1, true}},
         &Screen::COM1},
        {"Upload Firmware disabled after the port list",
         &Screen::Command2,
         {{Model::COM1, false},
          {Model::Command2, false},
          {Model::COM1, true},
          {Model::Command2, true}},
         &Screen::Command2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        HWND window = w.window.hwnd();
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
        SetActiveWindow(window);
        ASSERT_EQ(GetActiveWindow(), window);
        const Screen screen = screen_of(window);
        SetFocus(screen.*c.focused);
        ASSERT_EQ(GetFocus(), screen.*c.focused);
        for (const Step& step : c.steps) {
            switch (step.control) {
                case Model::COM1:
                    w.controls.COM1.set_enabled(step.enabled);
                    break;
                case Model::Command1:
                    w.controls.Command1.set_enabled(step.enabled);
                    break;
                case Model::Command2:
                    w.controls.Command2.set_enabled(step.enabled);
                    break;
            }
        }
        EXPECT_EQ(GetFocus(), c.expected ? screen.*c.expected : window);
    }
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
}  // namespace r462xe::test
