// The progress bar with the control's text drawn over it, centred: a format text of the system
// would take nothing of it. The text is also the bar's own, so that a screen reader reads it and
// hears it change; with no text, the bar is named after its frame.
#pragma once

#include <windows.h>

#include <string>

namespace r462xe {

class TextProgressBar {
  public:
    // Paints `bar` from now on, its text in the font that `font` holds when it paints (the
    // window's font changes with the dots per inch); `name`: the bar's name without a text.
    void attach(HWND bar, const HFONT& font, const std::string& name);
    // The range 0 to `max`, the bar at `value` (kept within it), and its text.
    void show(int max, int value, const std::string& text, const std::string& name);

  private:
    static LRESULT CALLBACK procedure(HWND bar, UINT message, WPARAM wparam, LPARAM lparam,
                                      UINT_PTR, DWORD_PTR self) noexcept;
    void paint() const;

    HWND bar_ = nullptr;
    const HFONT* font_ = nullptr;
    std::wstring text_;
};

}  // namespace r462xe
