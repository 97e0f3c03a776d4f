/*
 * Builds the progress bar's lines from a verb, the port and its place among those to try.
 */
#include "ports/search_progress_text.h"

namespace r462xe {

namespace {
std::string progress(const char* doing, int port, int nth, int of) {
    // The singular when there is one to try: "Opening COM5 - 1 of 1 port".
    return std::string(doing) + " COM" + std::to_string(port) + " - " + std::to_string(nth) +
           " of " + std::to_string(of) + (of == 1 ? " port" : " ports");
}
}  // namespace

std::string opening_port_text(int port, int nth, int of) {
    return progress("Opening", port, nth, of);
}

std::string searching_port_text(int port, int nth, int of) {
    return progress("Searching", port, nth, of);
}

std::string update_mode_found_text(int port) {
    return "The meter on COM" + std::to_string(port) +
           " is in its update mode: choose its entry and press \"Upload Firmware\"";
}

}  // namespace r462xe
