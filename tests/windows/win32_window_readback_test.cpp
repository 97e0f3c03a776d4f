// What the procedures set on the control models reaches the Win32 controls: each control's text,
// enabled state, visibility, entries, selection, colour and tooltips, read back through the
// system after the change, compared with the value written out here.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/windows/win32_window_rig.h"
#include "ui/palette.h"

namespace r462xe::test {
namespace {

using Reading = std::function<std::wstring(const Screen&)>;

// Returns a reading rather than reading at once, so the static table can hold it before any window
// exists. The text comes through GetWindowTextW, so it is what the control holds, not what its
// model holds.
Reading text(HWND Screen::*control) {
    return [control](const Screen& s) { return text_of(s.*control); };
}

// Asks the system whether the control takes input. Answers in words, so a failing row prints
// "enabled" or "disabled" rather than a number.
Reading enabled(HWND Screen::*control) {
    return [control](const Screen& s) {
        return std::wstring(IsWindowEnabled(s.*control) ? L"enabled" : L"disabled");
    };
}

// IsWindowVisible is also false while the parent window is hidden. That is why the test shows each
// window before reading, so this answer follows the control's own state alone.
Reading shown(HWND Screen::*control) {
    return [control](const Screen& s) {
        return std::wstring(IsWindowVisible(s.*control) ? L"shown" : L"hidden");
    };
}

// The colour a label's text is drawn in, as the window answers the label's question before it
// draws: #RRGGBB.
Reading colour(HWND Screen::*control) {
    // A fresh memory DC is handed to the parent in WM_CTLCOLORSTATIC, so the only text colour on
    // it is one the window's handler sets. A handler that sets none leaves the DC's default, which
    // reads #000000. The brush the message returns is not used.
    return [control](const Screen& s) {
        HDC dc = CreateCompatibleDC(nullptr);
        SendMessageW(GetParent(s.*control), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(s.*control));
        // Read before DeleteDC, because after that the DC no longer exists.
        const COLORREF drawn = GetTextColor(dc);
        DeleteDC(dc);
        // '#' plus six hex digits plus the terminator is exactly 8 wide characters. For example,
        // RGB(255,0,0) formats as "#FF0000".
        wchar_t hex[8];
        swprintf(hex, 8, L"#%02X%02X%02X", GetRValue(drawn), GetGValue(drawn), GetBValue(drawn));
        return std::wstring(hex);
    };
}

// The port list's entries, each after a '|'.
Reading entries() {
    // Reads through CB_ messages on the combo box itself, so it sees the entries the system holds.
    return [](const Screen& s) {
        std::wstring all;
        // If CB_GETCOUNT gives CB_ERR (-1), the signed comparison below stops the loop at once,
        // and the reading is "".
        const auto count = SendMessageW(s.COM1, CB_GETCOUNT, 0, 0);
        for (WPARAM i = 0; static_cast<LRESULT>(i) < count; ++i) {
            // Sized to the length the list reports. It is then cut to the count CB_GETLBTEXT says
            // it copied, so no trailing nulls stay in the entry.
            std::wstring entry(
                static_cast<std::size_t>(SendMessageW(s.COM1, CB_GETLBTEXTLEN, i, 0)), L'\0');
            entry.resize(static_cast<std::size_t>(
                SendMessageW(s.COM1, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()))));
            // Each entry is joined after a '|', so an empty entry still shows. For example,
            // entries "COM1  :Updating" and "COM3" read "|COM1  :Updating|COM3", and an empty list
            // reads "".
            all += L"|" + entry;
        }
        return all;
    };
}

// CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected. The rows expect "-1" in that
// case.
Reading selection() {
    return
        [](const Screen& s) { return std::to_wstring(SendMessageW(s.COM1, CB_GETCURSEL, 0, 0)); };
}

// The text the tooltip control shows for a tool of the window, asked as that control asks the
// window when it shows (the window supplies the texts when asked).
std::wstring tip_of(const Screen& s, HWND tool) {
    // Starts empty, so a tool the tooltip control does not know reads "".
    wchar_t text[1024] = L"";
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    // The tool is named by the window that holds the controls, with the control's own handle as
    // its id, which is how a tool registered by its window handle is found.
    info.hwnd = GetParent(s.COM1);
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = text;
    // The wParam gives the buffer size in characters, so a long tip is cut to the buffer rather
    // than written past it. The returned wstring copies up to the first null.
    SendMessageW(s.tips, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&info));
    return text;
}

// The tip of the closed port list as a whole, with no entry chosen by the mouse.
Reading list_tip() {
    return [](const Screen& s) { return tip_of(s, s.COM1); };
}

// The tip of entry `entry` (0-based) of the dropped list, with the mouse over that entry.
Reading entry_tip(int entry) {
    // Finds the entry's rectangle in the dropped list and moves the mouse to its centre. For
    // example, a rectangle 0,16,100,32 gives the point (50,24). The tip is then asked with the
    // dropped list as the tool.
    return [entry](const Screen& s) {
        RECT area{};
        SendMessageW(s.com1_entries, LB_GETITEMRECT, static_cast<WPARAM>(entry),
                     reinterpret_cast<LPARAM>(&area));
        // The move is sent, not posted, so it is handled before the tip is read on the next line.
        SendMessageW(s.com1_entries, WM_MOUSEMOVE, 0,
                     MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2));
        return tip_of(s, s.com1_entries);
    };
}

// The bar's range and position: "0..59 at 22".
Reading bar() {
    // With wParam FALSE, PBM_GETRANGE fills both limits into the structure. The position is asked
    // separately, and the reading is joined as "low..high at pos".
    return [](const Screen& s) {
        PBRANGE range{};
        SendMessageW(s.ProgressBar1, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
        const auto at = SendMessageW(s.ProgressBar1, PBM_GETPOS, 0, 0);
        return std::to_wstring(range.iLow) + L".." + std::to_wstring(range.iHigh) + L" at " +
               std::to_wstring(at);
    };
}

// One check: the change the procedures make, then one reading compared with the text expected from
// it.
struct Row {
    const char* change;                   // what the procedures did
    std::function<void(Controls&)> make;  // that, on the models
    Reading read;
    std::wstring expected;
};

// For rows that read the window exactly as it is created.
void nothing(Controls&) {}

// The narrow texts are what the procedures hand to the models. They are plain ASCII, so each reads
// back unchanged as the matching wide text below.
const std::string kUpdateModeTip =
    "COM1: \\\\.\\COM1 - a meter in its update mode answered: choose this entry, then press "
    "\"Upload Firmware\" to update it.";
const std::string kSilentTip =
    "COM3: \\\\.\\COM3 - it opened, but nothing answered. Check that the meter is switched on and "
    "faces the cable.";
const std::string kHeldTip =
    "COM2: \\\\.\\COM2 - it is in use by another program. Close that program, then press \"Auto "
    "Search COM Port\".";
// The same tips as the system gives them back, character for character.
const std::wstring kUpdateModeTipShown =
    L"COM1: \\\\.\\COM1 - a meter in its update mode answered: choose this entry, then press "
    L"\"Upload Firmware\" to update it.";
const std::wstring kSilentTipShown =
    L"COM3: \\\\.\\COM3 - it opened, but nothing answered. Check that the meter is switched on "
    L"and faces the cable.";
const std::wstring kHeldTipShown =
    L"COM2: \\\\.\\COM2 - it is in use by another program. Close that program, then press \"Auto "
    L"Search COM Port\".";

// Two entries, the second selected.
void two_ports(Controls& c) {
    // Entry 1 is "COM3", so the selection reads "1".
    c.COM1.add_item("COM1  :Updating");
    c.COM1.add_item("COM3");
    c.COM1.set_list_index(1);
}

// Built once on first call and kept. Each reading holds only a member pointer or an index, so the
// rows can be reused by every new window.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        // The texts the window starts with.
        {"nothing: Label8", nothing, text(&Screen::Label8), L"Model Number :"},
        {"nothing: Label3", nothing, text(&Screen::Label3), L"Serial Number :"},
        {"nothing: Label1", nothing, text(&Screen::Label1), L"Current Version :"},
        {"nothing: Label2", nothing, text(&Screen::Label2), L"COM Port :"},
        {"nothing: Label7", nothing, text(&Screen::Label7), L""},
        // The line break that ends the warning is no line on screen.
        {"nothing: Label6", nothing, text(&Screen::Label6),
         L"Ensure there is no power interruption to the Multimeter and the PC.  Do not try to "
         L"connect other instruments to the PC's USB port."},
        {"nothing: Label9", nothing, text(&Screen::Label9),
         L"Please use T6620 cable to update your Handheld Digital Meter."},
        {"nothing: Command1", nothing, text(&Screen::Command1), L"Auto Search COM Port"},
        {"nothing: Command2", nothing, text(&Screen::Command2), L"Upload Firmware"},
        {"nothing: Frame1", nothing, text(&Screen::Frame1), L"Progress"},
        {"nothing: ProgressBar1 named after its frame", nothing, text(&Screen::ProgressBar1),
         L"Progress"},

        // The values of an identified meter.
        {"Label7 = R4622E", [](Controls& c) { c.Label7.set_caption("R4622E"); },
         text(&Screen::Label7), L"R4622E"},
        {"Label5 = SN55250001", [](Controls& c) { c.Label5.set_caption("SN55250001"); },
         text(&Screen::Label5), L"SN55250001"},
        {"Label4 = 1.02", [](Controls& c) { c.Label4.set_caption("1.02"); }, text(&Screen::Label4),
         L"1.02"},
        {"Label7 = Searching, then empty",
         [](Controls& c) {
             // The second caption must replace the first, not leave "Searching" on screen.
             c.Label7.set_caption("Searching");
             c.Label7.set_caption("");
         },
         text(&Screen::Label7), L""},
        // A byte of the meter's as it came, one character each.
        {"Label7 = byte B5", [](Controls& c) { c.Label7.set_caption("R4622E \xB5"); },
         text(&Screen::Label7), L"R4622E \u00B5"},
        {"Label5 = byte E9", [](Controls& c) { c.Label5.set_caption("SN\xE9"); },
         text(&Screen::Label5), L"SN\u00E9"},
        // The same bytes as the identification puts them into the window's texts: UTF-8.
        {"Label7 = B5 in UTF-8", [](Controls& c) { c.Label7.set_caption("R4622E \xC2\xB5"); },
         text(&Screen::Label7), L"R4622E \u00B5"},
        {"Label4 = E9 in UTF-8", [](Controls& c) { c.Label4.set_caption("1.0\xC3\xA9"); },
         text(&Screen::Label4), L"1.0\u00E9"},

        // Shown and hidden.
        {"nothing: Label6 shown", nothing, shown(&Screen::Label6), L"shown"},
        {"Label6 hidden", [](Controls& c) { c.Label6.set_visible(false); }, shown(&Screen::Label6),
         L"hidden"},
        {"Label6 hidden, then shown",
         [](Controls& c) {
             // Hiding, then showing again must end shown, not keep the earlier state.
             c.Label6.set_visible(false);
             c.Label6.set_visible(true);
         },
         shown(&Screen::Label6), L"shown"},
        {"Label6 hidden: Label9 stays", [](Controls& c) { c.Label6.set_visible(false); },
         shown(&Screen::Label9), L"shown"},

        // Colours, drawn from the classic palette.
        {"nothing: Label9 light red", nothing, colour(&Screen::Label9), L"#FF0000"},
        {"Label2 black", [](Controls& c) { c.Label2.set_fore_colour(kPaletteBlack); },
         colour(&Screen::Label2), L"#000000"},
        {"Label2 light blue", [](Controls& c) { c.Label2.set_fore_colour(kPaletteLightBlue); },
         colour(&Screen::Label2), L"#0000FF"},

        // Enabled and disabled.
        {"nothing: Command1", nothing, enabled(&Screen::Command1), L"enabled"},
        {"Command1 disabled", [](Controls& c) { c.Command1.set_enabled(false); },
         enabled(&Screen::Command1), L"disabled"},
        {"Command1 disabled, then enabled",
         [](Controls& c) {
             // Disabling, then enabling again must end enabled.
             c.Command1.set_enabled(false);
             c.Command1.set_enabled(true);
         },
         enabled(&Screen::Command1), L"enabled"},
        {"Command2 disabled", [](Controls& c) { c.Command2.set_enabled(false); },
         enabled(&Screen::Command2), L"disabled"},
        {"Command2 disabled: Command1 stays", [](Controls& c) { c.Command2.set_enabled(false); },
         enabled(&Screen::Command1), L"enabled"},
        {"Command2 disabled, then enabled",
         [](Controls& c) {
             // Same order as for Command1, checked on the other button.
             c.Command2.set_enabled(false);
             c.Command2.set_enabled(true);
         },
         enabled(&Screen::Command2), L"enabled"},
        {"COM1 disabled", [](Controls& c) { c.COM1.set_enabled(false); }, enabled(&Screen::COM1),
         L"disabled"},
        {"COM1 disabled, then enabled",
         [](Controls& c) {
             // Same order as for the buttons, checked on the port list.
             c.COM1.set_enabled(false);
             c.COM1.set_enabled(true);
         },
         enabled(&Screen::COM1), L"enabled"},

        // The port list's entries and selection.
        {"nothing: COM1 entries", nothing, entries(), L""},
        {"nothing: COM1 selection", nothing, selection(), L"-1"},
        {"COM1 two entries", two_ports, entries(), L"|COM1  :Updating|COM3"},
        {"COM1 second selected", two_ports, selection(), L"1"},
        {"COM1 selection none",
         [](Controls& c) {
             // Index -1 clears the selection while keeping both entries.
             two_ports(c);
             c.COM1.set_list_index(-1);
         },
         selection(), L"-1"},
        {"COM1 first selected",
         [](Controls& c) {
             two_ports(c);
             c.COM1.set_list_index(0);
         },
         selection(), L"0"},
        {"COM1 cleared: entries",
         [](Controls& c) {
             // Clearing removes the entries; the next row checks that the selection goes with
             // them.
             two_ports(c);
             c.COM1.clear();
         },
         entries(), L""},
        {"COM1 cleared: selection",
         [](Controls& c) {
             // After clearing, the selection reads -1, as it does for a new list.
             two_ports(c);
             c.COM1.clear();
         },
         selection(), L"-1"},
        {"COM1 entry rewritten: entries",
         [](Controls& c) {
             // Rewriting entry 1 changes its text in place; the next row checks that the selection
             // stays on it.
             two_ports(c);
             c.COM1.set_item(1, "COM3  :SN55250001");
         },
         entries(), L"|COM1  :Updating|COM3  :SN55250001"},
        {"COM1 entry rewritten: selection stays",
         [](Controls& c) {
             two_ports(c);
             c.COM1.set_item(1, "COM3  :SN55250001");
         },
         selection(), L"1"},
        {"COM1 entry with byte B5", [](Controls& c) { c.COM1.add_item("COM3  :SN5525000\xB5"); },
         entries(), L"|COM3  :SN5525000\u00B5"},

        // The tooltips: the list's own, and each entry's with the mouse over it.
        {"nothing: COM1 tooltip", nothing, list_tip(), L""},
        {"COM1 tooltip, two lines",
         [](Controls& c) { c.COM1.set_tooltip(kUpdateModeTip + "\n" + kHeldTip); }, list_tip(),
         kUpdateModeTipShown + L"\n" + kHeldTipShown},
        {"COM1 entry tips: first",
         [](Controls& c) {
             // The list's own tooltip and the entries' tips are set apart. Entry tips follow
             // entries by index, so entry 0 gets the first tip.
             two_ports(c);
             c.COM1.set_tooltip(kHeldTip);
             c.COM1.set_item_tips({kUpdateModeTip, kSilentTip});
         },
         entry_tip(0), kUpdateModeTipShown},
        {"COM1 entry tips: second",
         [](Controls& c) {
             // The second tip goes with entry 1, "COM3".
             two_ports(c);
             c.COM1.set_tooltip(kHeldTip);
             c.COM1.set_item_tips({kUpdateModeTip, kSilentTip});
         },
         entry_tip(1), kSilentTipShown},
        {"COM1 entry tips: the list's own stays",
         [](Controls& c) {
             // The entry tips must not replace the list's own tip.
             two_ports(c);
             c.COM1.set_tooltip(kHeldTip);
             c.COM1.set_item_tips({kUpdateModeTip, kSilentTip});
         },
         list_tip(), kHeldTipShown},
        {"COM1 entry tips anew, the entries unchanged",
         [](Controls& c) {
             // A second set_item_tips replaces the first, so entry 1 reads the newer text.
             two_ports(c);
             c.COM1.set_item_tips({kUpdateModeTip, kSilentTip});
             c.COM1.set_item_tips({kUpdateModeTip, "COM3: \\\\.\\COM3 - an R462xE meter"});
         },
         entry_tip(1), L"COM3: \\\\.\\COM3 - an R462xE meter"},
        {"COM1 entries anew: a new entry has no tip",
         [](Controls& c) {
             // Tips set before a clear must not carry over to an entry added afterwards, so the
             // new entry 0 reads "".
             two_ports(c);
             c.COM1.set_item_tips({kUpdateModeTip, kSilentTip});
             c.COM1.clear();
             c.COM1.add_item("COM3  :SN55250001");
         },
         entry_tip(0), L""},
        {"COM1 entry tip, a folder name in UTF-8",
         [](Controls& c) {
             // The bytes C3 A9 are UTF-8 for U+00E9, so the folder name must read back as one
             // character.
             c.COM1.add_item("COM3");
             c.COM1.set_item_tips({"COM3: C:\\Users\\Jos\xC3\xA9\\port - it opened"});
         },
         entry_tip(0), L"COM3: C:\\Users\\Jos\u00E9\\port - it opened"},
        {"COM1 tooltip, a meter's byte B5",
         [](Controls& c) { c.COM1.set_tooltip("COM3: SN5525000\xB5"); }, list_tip(),
         L"COM3: SN5525000\u00B5"},

        // The progress bar: its text, range and position.
        {"ProgressBar1 text",
         [](Controls& c) { c.ProgressBar1.set_text("Block 23 of 60 - about 38 s left"); },
         text(&Screen::ProgressBar1), L"Block 23 of 60 - about 38 s left"},
        {"ProgressBar1 text, then none",
         [](Controls& c) {
             // An empty text brings back the frame's name, "Progress", rather than leaving the bar
             // without a name.
             c.ProgressBar1.set_text("Block 23 of 60 - about 38 s left");
             c.ProgressBar1.set_text("");
         },
         text(&Screen::ProgressBar1), L"Progress"},
        {"ProgressBar1 text, byte E9", [](Controls& c) { c.ProgressBar1.set_text("Bloc \xE9"); },
         text(&Screen::ProgressBar1), L"Bloc \u00E9"},
        {"nothing: ProgressBar1", nothing, bar(), L"0..59 at 0"},
        {"ProgressBar1 at 22", [](Controls& c) { c.ProgressBar1.set_value(22); }, bar(),
         L"0..59 at 22"},
        {"ProgressBar1 at 22.6", [](Controls& c) { c.ProgressBar1.set_value(22.6f); }, bar(),
         L"0..59 at 23"},
        {"ProgressBar1 max 10, at 12",
         [](Controls& c) {
             // A value over the maximum reads back at the maximum: 12 with a maximum of 10 gives
             // "0..10 at 10".
             c.ProgressBar1.set_max(10);
             c.ProgressBar1.set_value(12);
         },
         bar(), L"0..10 at 10"},
    };
    return table;
}

// Each row on a window of its own, shown as the load shows it (without taking the focus).
TEST(Win32WindowReadBack, EachControlShowsWhatItsModelHolds) {
    // Each row gets a new Window, so no change from an earlier row is still in force when the next
    // is read.
    for (const Row& row : rows()) {
        // Labels any failure in this pass with the row's change.
        SCOPED_TRACE(row.change);
        Window w;
        // Shown so that IsWindowVisible reflects each control's own state, but without activation,
        // so the test does not take the focus.
        ShowWindow(w.window.hwnd(), SW_SHOWNOACTIVATE);
        const Screen screen = screen_of(w.window.hwnd());
        // The tip readings send messages to these two windows, so a row cannot be read without
        // them.
        ASSERT_NE(screen.tips, nullptr);
        ASSERT_NE(screen.com1_entries, nullptr);
        // The models are changed only after the screen is found, and the reading then goes through
        // the system.
        row.make(w.controls);
        EXPECT_EQ(row.read(screen), row.expected);
    }
}

}  // namespace
}  // namespace r462xe::test
