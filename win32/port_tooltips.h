// The tooltips of the port list: the list's own over the closed list, each entry's over the entry
// in the dropped list. A tip asks for its text as it shows: the control holds the texts.
#pragma once

#include <windows.h>

#include <string>

#include "ui/controls.h"

namespace r462xe {

class PortTooltips {
  public:
    explicit PortTooltips(const DropDownList& list) : list_(list) {}
    ~PortTooltips();
    PortTooltips(const PortTooltips&) = delete;
    PortTooltips& operator=(const PortTooltips&) = delete;

    // The tips of `combo`, a child of `window`, their lines wrapped for `dpi`. Where the system
    // makes none, the list works without them.
    void create(HWND window, HWND combo, UINT dpi);
    // Takes the tips off the screen for good; the window that owns them lets them go first.
    void destroy();
    // After the list changed, with its entries unchanged too (a port chosen holds something
    // else): a tip on screen shows its new text at once, and a tip no longer there goes.
    void refresh();
    // Answers the tip's request for its text (a WM_NOTIFY of the window); false for any other
    // notification.
    bool answer(NMHDR* notification);

  private:
    static LRESULT CALLBACK entries_procedure(HWND entries, UINT message, WPARAM wparam,
                                              LPARAM lparam, UINT_PTR, DWORD_PTR self) noexcept;
    // The text the tip asks for: the list's, or the entry's under the mouse.
    const wchar_t* text_for(HWND tool);

    const DropDownList& list_;
    HWND window_ = nullptr;
    HWND combo_ = nullptr;
    // The dropped list of the port list, where the entries lie.
    HWND entries_ = nullptr;
    HWND tips_ = nullptr;
    // The entry under the mouse there, -1 for none.
    int entry_ = -1;
    // What the tip shows now; it reads the text while it shows.
    std::wstring text_;
};

}  // namespace r462xe
