#include "win32/program.h"

#include "front_end/form_events.h"
#include "system/end_signals.h"
#include "system/windows/end_signals.h"

namespace r462xe {

namespace {
// The console's end, as the window's thread receives it: the signal in WPARAM.
constexpr UINT kConsoleEnd = WM_APP;
}  // namespace

Win32Program::Win32Program(PortMap ports, std::optional<std::wstring> instance_name)
    : ports_(std::move(ports)),
      port_(ports_),
      window_system_(std::move(instance_name)),
      sleep_(error_log_),
      form_(Platform{events_, port_, timer_, messages_, window_system_, sleep_, error_log_,
                     history_}),
      window_(form_, form_handlers(form_), error_log_),
      console_ends_([this](UINT message, WPARAM signal, LPARAM) {
          if (message == kConsoleEnd) end_by_signal(static_cast<int>(signal));
      }) {
    events_.set_dialog_window(window_.hwnd());
    messages_.set_parent(window_.hwnd());
    window_system_.set_window(window_.hwnd());
    window_.set_on_end([this] { window_system_.end_program(kExitClosed); });
    // Every event of the Win32 world, wired here once.
    timer_.set_on_tick(timer1_tick(form_, error_log_));
    wire_port_and_list(form_, error_log_);
    // Without a console (the window program started from a shortcut) no such end ever comes.
    watch_console_ends(console_ends_.hwnd(), kConsoleEnd);
}

void Win32Program::end_by_signal(int signal) {
    const std::string why = "ended by signal " + end_signal_name(signal);
    form_.break_off_attempt(why);
    error_log_.write_line(why);
    window_system_.end_by_signal(signal);
}

void Win32Program::load() {
    if (!run_load(error_log_, [this] { form_.Form_Load(); })) window_.close();
}

}  // namespace r462xe
