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
        error_log.write_line(std::string(handler) + ": unknown error");
    }
}

}  // namespace r462xe
