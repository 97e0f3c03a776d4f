/*
 * Turns Form1's procedures into the callbacks the toolkit's events call. Each lambda holds the
 * form, and the error log where used, by reference, so both must outlive the wiring.
 */
#include "front_end/form_events.h"

namespace r462xe {

WindowHandlers form_handlers(Form1& form) {
    return {.command1_click = [&form] { form.Command1_Click(); },
            .command2_click = [&form] { form.Command2_Click(); },
            .close_request = [&form] { return form.Form_Unload(); }};
}

std::function<void()> timer1_tick(Form1& form, ErrorLog& error_log) {
    return [&form, &error_log] {
        // The name given here starts the error-log line, as in "Timer1_Timer: <what>".
        run_handler(error_log, "Timer1_Timer", [&form] { form.Timer1_Timer(); });
    };
}

void wire_port_and_list(Form1& form, ErrorLog& error_log) {
    form.MSComm1.set_OnComm([&form, &error_log] {
        run_handler(error_log, "MSComm1_OnComm", [&form] { form.MSComm1_OnComm(); });
    });
    form.COM1.set_on_click([&form] { form.COM1_Click(); });
}

}  // namespace r462xe
