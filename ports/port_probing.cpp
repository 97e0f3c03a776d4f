// Finding the ports that can be opened, and the meter on them.
#include <vector>

#include "app/failure_styles.h"
#include "app/form1.h"
#include "ports/search_progress_text.h"
#include "serial/meter_exchange.h"

namespace r462xe {

namespace {

bool is_present(const Form1& form, int port) {
    return form.port_present[static_cast<std::size_t>(port)];
}

// A port that another program held at its probe may be free a moment later (a terminal program
// closed, another window's search moved on): when no other port gave a meter, each such port is
// probed once more, after all the others, and identified if it opens now. Sets `port_no` as the
// search leaves it: the meter's port, or 17.
void look_again_at_held_ports(Form1& form) {
    std::vector<int> held;
    for (int port = kFirstPortNumber; port <= kLastPortNumber; ++port) {
        if (form.port_findings[static_cast<std::size_t>(port)].kind == PortFindingKind::Held)
            held.push_back(port);
    }
    const int of = static_cast<int>(held.size());
    int nth = 0;
    for (const int port : held) {
        ++nth;
        form.port_no = port;
        form.ProgressBar1.set_text(opening_port_text(port, nth, of));
        form.open_check();
        if (is_present(form, port)) {
            form.ProgressBar1.set_text(searching_port_text(port, nth, of));
            form.idn_attempts = 0;
            form.check_idn();
        }
        if (form.found_port != 0) return;
    }
    form.port_no = kLastPortNumber + 1;
}

}  // namespace

void Form1::select_comport() {
    forget_port_findings();
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        port_serial[static_cast<std::size_t>(n)].clear();
        port_present[static_cast<std::size_t>(n)] = false;
    }
    for (port_no = kFirstPortNumber; port_no <= kLastPortNumber; ++port_no) {
        ProgressBar1.set_text(opening_port_text(port_no, port_no, kLastPortNumber));
        open_check();
    }
    ProgressBar1.set_text("");
}

void Form1::open_check() {
    auto& present = port_present[static_cast<std::size_t>(port_no)];
    present = false;
    // Any failure ends the probe at once: the port counts as absent.
    try {
        if (MSComm1.PortOpen()) MSComm1.set_PortOpen(false);
        wait_seconds(kSearchStepWait);
        if (MSComm1.PortOpen()) return;
        MSComm1.set_CommPort(port_no);
        MSComm1.set_Settings(comm_settings);
        wait_seconds(kSearchStepWait);
        if (!MSComm1.PortOpen()) open_port_noting_why();
        wait_seconds(kSearchStepWait);
        if (MSComm1.PortOpen()) {
            present = true;
            note_port_finding(PortFindingKind::Opened);
        }
    } catch (const std::exception&) {
    }
}

void Form1::check_comport() {
    found_port = 0;
    const auto present = [this](int port) { return is_present(*this, port); };
    int to_try = 0;
    for (int port = kFirstPortNumber; port <= kLastPortNumber; ++port) to_try += present(port);
    int tried = 0;
    for (port_no = kFirstPortNumber; port_no <= kLastPortNumber; ++port_no) {
        if (present(port_no)) {
            ProgressBar1.set_text(searching_port_text(port_no, ++tried, to_try));
            idn_attempts = 0;
            check_idn();
        }
        if (found_port != 0) break;
    }
    if (found_port == 0) look_again_at_held_ports(*this);
    ProgressBar1.set_text("");
}

}  // namespace r462xe
