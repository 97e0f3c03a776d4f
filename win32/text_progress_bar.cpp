/*
 * Draws a progress bar with a centred text on top of it. attach subclasses the bar and records the
 * font. show sets the range, the position and the text. The subclass procedure sends each WM_PAINT
 * to paint, which draws the bar and its text in one pass. attach has to be called before show,
 * since both use bar_.
 */
#include "win32/text_progress_bar.h"

#include <commctrl.h>

#include <algorithm>

#include "system/windows/wide_text.h"

namespace r462xe {

void TextProgressBar::attach(HWND bar, const HFONT& font, const std::string& name) {
    bar_ = bar;
    // The address of the caller's HFONT is kept, so paint uses whatever font that variable holds
    // at the time. The HFONT has to outlive the bar.
    font_ = &font;
    SetWindowSubclass(bar_, &TextProgressBar::procedure, 0, reinterpret_cast<DWORD_PTR>(this));
    SetWindowTextW(bar_, wide(name).c_str());
}

void TextProgressBar::show(int max, int value, const std::string& text, const std::string& name) {
    // A negative max becomes 0 and the value is clamped into range. With max 100, a value of 150
    // shows as 100 and -5 shows as 0.
    max = std::max(0, max);
    SendMessageW(bar_, PBM_SETRANGE32, 0, max);
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(std::clamp(value, 0, max)), 0);
    std::wstring shown = wide(text);
    // When the text is unchanged, only the bar's own position update repaints.
    if (shown == text_) return;
    text_ = std::move(shown);
    // An empty text puts the name back as the window text, and paint then draws nothing over the
    // bar.
    SetWindowTextW(bar_, text_.empty() ? wide(name).c_str() : text_.c_str());
    InvalidateRect(bar_, nullptr, FALSE);
}

LRESULT CALLBACK TextProgressBar::procedure(HWND bar, UINT message, WPARAM wparam, LPARAM lparam,
                                            UINT_PTR, DWORD_PTR self) noexcept {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // painted whole, with its text, in one go
        case WM_PAINT:
            reinterpret_cast<const TextProgressBar*>(self)->paint();
            return 0;
        case WM_NCDESTROY:
            // WM_NCDESTROY is the window's last message, so the subclass is removed here before
            // default handling.
            RemoveWindowSubclass(bar, &TextProgressBar::procedure, 0);
            return DefSubclassProc(bar, message, wparam, lparam);
        default:
            return DefSubclassProc(bar, message, wparam, lparam);
    }
}

// The bar as the system draws it, and the text over it: drawn off screen first, so that it does
// not flicker as the bar moves.
void TextProgressBar::paint() const {
    PAINTSTRUCT paint;
    HDC screen = BeginPaint(bar_, &paint);
    RECT area;
    GetClientRect(bar_, &area);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is the size of the client area, whose left and top are 0.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    // The bitmap starts with undefined contents, so it is filled before the bar prints itself into
    // it.
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    DefSubclassProc(bar_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                    PRF_CLIENT | PRF_ERASEBKGND);
    if (!text_.empty()) {
        HGDIOBJ old_font = SelectObject(dc, *font_);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        RECT text_area = area;
        // The text is kept to a single centred line, cut with an ellipsis when it is too wide, and
        // & is drawn as it is.
        DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &text_area,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, old_font);
    }
    BitBlt(screen, 0, 0, area.right, area.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old_bitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EndPaint(bar_, &paint);
}

}  // namespace r462xe
