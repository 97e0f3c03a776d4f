// The window on screen: one Win32 control per control of the window, kept in step with the control
// models, and the user's actions forwarded to the window's handlers.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "front_end/handler_runner.h"
#include "ui/controls.h"
#include "ui/platform.h"
#include "ui/window_layout.h"
#include "win32/port_tooltips.h"
#include "win32/text_progress_bar.h"

namespace r462xe {

// The class of the window, by which a later start finds the running instance's window.
inline constexpr const wchar_t* kWindowClass = L"r462xe-fwupdate.Form1";

using layout::TwipsPlace;

class Win32Window {
  public:
    // Creates the window hidden; the load shows it.
    Win32Window(Controls& controls, WindowHandlers handlers, ErrorLog& error_log);
    ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    HWND hwnd() const { return hwnd_; }
    // Where the program ends once the close request is granted.
    void set_on_end(std::function<void()> on_end) { on_end_ = std::move(on_end); }
    // The close request, as the user's close raises it.
    void close();

  private:
    // A control on screen and where the layout puts it.
    struct Placed {
        HWND hwnd;
        TwipsPlace at;
    };

    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam,
                                      LPARAM lparam) noexcept;
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);

    void build();
    void bind();
    HWND add_control(const wchar_t* window_class, const std::string& text, DWORD style, int id,
                     const TwipsPlace& at);
    HWND add_label(Label& label, const TwipsPlace& at);
    // Positions, fonts and icons at the window's dots per inch.
    void lay_out(UINT dpi);
    int pixels(int twips) const;

    void sync_label(HWND widget, const Label& label, Property property);
    void sync_port_list(bool items_changed);
    void sync_progress();
    void sync_enabled(HWND widget, bool enabled);

    void on_command(int id, int code);
    void on_port_list(int code);
    void on_close();
    // The colours of a label, the frame's caption and the port list while it is disabled.
    LRESULT static_colours(HDC dc, HWND widget) const;
    // Focus to the control that had it last, else to the first that takes it; false when none
    // does.
    bool focus_a_control();

    Controls& controls_;
    WindowHandlers handlers_;
    ErrorLog& error_log_;
    std::function<void()> on_end_;
    HWND hwnd_ = nullptr;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    std::wstring font_face_;
    HFONT font_ = nullptr;
    HICON big_icon_ = nullptr;
    HICON small_icon_ = nullptr;
    std::vector<Placed> placed_;
    // Each label on screen with its control, for its text colour.
    std::vector<std::pair<HWND, Label*>> labels_;
    HWND com1_ = nullptr;
    HWND command1_ = nullptr;
    HWND command2_ = nullptr;
    HWND frame1_ = nullptr;
    TextProgressBar progress_bar1_;
    PortTooltips port_tips_{controls_.COM1};
    // The port list is open: a pick there counts also for the entry already selected.
    bool list_dropped_ = false;
    // The control that had the focus before the window lost it, or before it was disabled.
    HWND last_focus_ = nullptr;
};

}  // namespace r462xe
