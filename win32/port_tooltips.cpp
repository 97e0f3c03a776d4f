/*
 * Gives a combo box and its drop-down list one tooltip window whose text is asked for as a tip
 * shows: the combo's from list_.tooltip(), an entry's from list_.item_tips() at the entry under
 * the mouse. create must run first; answer hands over the text, refresh updates or hides a showing
 * tip, and the list's subclass tracks entry_.
 */
#include "win32/port_tooltips.h"

#include <commctrl.h>

#include "system/windows/wide_text.h"

namespace r462xe {

namespace {

// A tooltip's lines wrap at this width (pixels at 96 dots per inch); a line break in a tip is
// kept.
constexpr int kTipWidth = 480;

}  // namespace

PortTooltips::~PortTooltips() {
    destroy();
}

void PortTooltips::destroy() {
    if (tips_) DestroyWindow(tips_);
    tips_ = nullptr;
}

void PortTooltips::create(HWND window, HWND combo, UINT dpi) {
    window_ = window;
    combo_ = combo;
    tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!tips_) return;
    // At 144 dots per inch MulDiv gives 720 pixels; setting a maximum width also lets the tip wrap
    // onto several lines.
    SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, MulDiv(kTipWidth, static_cast<int>(dpi), 96));
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    // entries_ is taken only when GetComboBoxInfo succeeds; the loop below skips a null tool.
    if (GetComboBoxInfo(combo_, &info)) entries_ = info.hwndList;
    // Each tool asks for its text as the tip shows.
    for (HWND tool : {combo_, entries_}) {
        if (!tool) continue;
        TOOLINFOW tool_info{};
        tool_info.cbSize = sizeof(tool_info);
        // TTF_IDISHWND makes uId the tool's window, which answer reads back from idFrom;
        // TTF_SUBCLASS lets the tooltip watch that window's mouse itself.
        tool_info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool_info.hwnd = window_;
        tool_info.uId = reinterpret_cast<UINT_PTR>(tool);
        tool_info.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool_info));
    }
    // The mouse moving onto another entry shows that entry's tip.
    if (entries_)
        SetWindowSubclass(entries_, &PortTooltips::entries_procedure, 0,
                          reinterpret_cast<DWORD_PTR>(this));
}

void PortTooltips::refresh() {
    if (!tips_ || !IsWindowVisible(tips_)) return;
    const wchar_t* text = nullptr;
    for (HWND tool : {combo_, entries_}) {
        if (!tool) continue;
        TOOLINFOW info{};
        info.cbSize = sizeof(info);
        info.hwnd = window_;
        info.uId = reinterpret_cast<UINT_PTR>(tool);
        // A nonzero result means a tip is current; matching uId picks the tool that owns it.
        if (SendMessageW(tips_, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&info)) &&
            info.uId == reinterpret_cast<UINT_PTR>(tool))
            text = text_for(tool);
    }
    // An empty text pops the tip rather than leave an empty box on screen.
    if (text && *text)
        SendMessageW(tips_, TTM_UPDATE, 0, 0);
    else
        SendMessageW(tips_, TTM_POP, 0, 0);
}

bool PortTooltips::answer(NMHDR* notification) {
    if (!tips_ || notification->hwndFrom != tips_ || notification->code != TTN_GETDISPINFOW)
        return false;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(notification);
    // The tool is named by its window.
    info->lpszText = const_cast<wchar_t*>(text_for(reinterpret_cast<HWND>(notification->idFrom)));
    // A null hinst makes lpszText read as text, not as a resource number.
    info->hinst = nullptr;
    return true;
}

LRESULT CALLBACK PortTooltips::entries_procedure(HWND entries, UINT message, WPARAM wparam,
                                                 LPARAM lparam, UINT_PTR, DWORD_PTR self) noexcept {
    auto& tips = *reinterpret_cast<PortTooltips*>(self);
    if (message == WM_MOUSEMOVE && tips.tips_) {
        const LRESULT hit = SendMessageW(entries, LB_ITEMFROMPOINT, 0, lparam);
        // The high word says whether the point lies outside every entry.
        const int entry = HIWORD(hit) ? -1 : static_cast<int>(LOWORD(hit));
        if (entry != tips.entry_) {
            tips.entry_ = entry;
            SendMessageW(tips.tips_, TTM_POP, 0, 0);
        }
    } else if (message == WM_NCDESTROY) {
        // WM_NCDESTROY is the list's last message, so the subclass goes before the window does.
        RemoveWindowSubclass(entries, &PortTooltips::entries_procedure, 0);
    }
    return DefSubclassProc(entries, message, wparam, lparam);
}

const wchar_t* PortTooltips::text_for(HWND tool) {
    if (tool == entries_) {
        const auto& tips = list_.item_tips();
        const auto entry = static_cast<std::size_t>(entry_);
        // entry_ of -1 fails the first test before its cast size is compared, giving an empty
        // text.
        text_ = entry_ >= 0 && entry < tips.size() ? wide(tips[entry]) : std::wstring();
    } else {
        text_ = wide(list_.tooltip());
    }
    return text_.c_str();
}

}  // namespace r462xe
