/*
 * Wraps handler bodies so that any exception, standard or not, ends as one error-log line and goes
 * no further.
 */
#include "front_end/handler_runner.h"

#include <exception>
#include <string>

namespace r462xe {

void run_handler(ErrorLog& error_log, const char* handler, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        error_log.write_line(std::string(handler) + ": " + error.what());
    } catch (...) {
        // A throw not derived from std::exception carries no text, hence "unknown error".
        error_log.write_line(std::string(handler) + ": unknown error");
    }
}

bool run_load(ErrorLog& error_log, const std::function<void()>& form_load) {
    bool loaded = false;
    run_handler(error_log, "Form_Load", [&] {
        form_load();
        // Reached only when form_load returns normally, so any throw leaves false.
        loaded = true;
    });
    return loaded;
}

}  // namespace r462xe
