/*
 * Builds the program's parts in member order and wires them once: the form gets a Platform made of
 * the event loop, serial port, timer, message boxes, window system, sleep inhibitor, error log and
 * history, and the window gets the form and its handlers. Closing the window ends the program
 * through the window system, whose ending hook closes the serial port. A caught end signal breaks
 * off the form's current attempt and then ends the program by that signal.
 */
#include "qt/program.h"

#include "front_end/form_events.h"
#include "system/end_signals.h"

namespace r462xe {

// Members start in declaration order: ports_ comes before port_, which refers to it, and sleep_,
// filled by its own initializer, comes before form_, which takes *sleep_.
QtProgram::QtProgram(PortMap ports, std::optional<QString> lock_name)
    : ports_(std::move(ports)),
      port_(ports_),
      window_system_(std::move(lock_name)),
      form_(Platform{events_, port_, timer_, messages_, window_system_, *sleep_, error_log_,
                     history_}),
      window_(form_, form_handlers(form_), error_log_) {
    messages_.set_parent(&window_);
    window_system_.set_window(&window_);
    window_.set_on_end([this] { window_system_.end_program(kExitClosed); });
    // Every event of the Qt world, wired here once.
    timer_.set_on_tick(timer1_tick(form_, error_log_));
    wire_port_and_list(form_, error_log_);
    window_system_.set_on_ending([this] { release_port(); });
    watch_end_signals();
}

void QtProgram::release_port() {
    // A port that is not open has nothing to close.
    if (!port_.PortOpen()) return;
    try {
        port_.set_PortOpen(false);
    } catch (const PortError&) {
        // A device already gone has nothing left to release.
    }
}

void QtProgram::watch_end_signals() {
    const auto watched = r462xe::watch_end_signals();
    // Without a descriptor no signal is watched; the program then ends only through its window.
    if (!watched) return;
    end_signals_ = std::make_unique<QSocketNotifier>(*watched, QSocketNotifier::Read);
    QObject::connect(end_signals_.get(), &QSocketNotifier::activated, &window_,
                     [this, watched = *watched] {
                         // Only a signal actually caught ends the program; a wake without one
                         // changes nothing.
                         if (const auto signal = caught_end_signal(watched)) {
                             form_.break_off_attempt("ended by signal " + end_signal_name(*signal));
                             window_system_.end_by_signal(*signal);
                         }
                     });
}

void QtProgram::load() {
    // A failed load closes the window, which ends the program through set_on_end.
    if (!run_load(error_log_, [this] { form_.Form_Load(); })) window_.close();
}

}  // namespace r462xe
