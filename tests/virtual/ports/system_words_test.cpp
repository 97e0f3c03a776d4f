// The system's words inside a sentence of the program's own: the sentence ends once, whether the
// system's message brought its own full stop and line break or not.
#include <gtest/gtest.h>

#include <string>

#include "ports/port_finding_rule.h"
#include "text/system_words.h"

namespace r462xe {
namespace {

struct WordsCase {
    const char* given;     // as the system gave it
    const char* expected;  // as it goes into a sentence
};

TEST(SystemWords, WithoutTheirOwnFullStopAndLineEnd) {
    const WordsCase cases[] = {
        {"Invalid function.\r\n", "Invalid function"},  // FormatMessage's own form
        {"Invalid function.", "Invalid function"},
        {"Invalid function\r\n", "Invalid function"},
        {"Invalid function", "Invalid function"},
        {"Access is denied. \r\n", "Access is denied"},
        {"Device or resource busy", "Device or resource busy"},  // strerror's form
        {"The system cannot find the file specified.\n",
         "The system cannot find the file specified"},
        {"Waiting...", "Waiting..."},  // an ellipsis is no full stop
        {"e.g. this", "e.g. this"},
        {".\r\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(system_words(c.given), c.expected) << c.given;
}

// A finding that carries the system's message whole: the line ends with one full stop.
TEST(SystemWords, AFindingLineEndsOnce) {
    const char* messages[] = {"Invalid function.\r\n", "Invalid function.", "Invalid function"};
    for (const char* message : messages) {
        const PortFinding finding{
            .kind = PortFindingKind::OpenFailed,
            .trouble = {.device = "/dev/ttyS4", .system_text = message},
        };
        EXPECT_EQ(port_finding_line(3, finding),
                  "COM3 (/dev/ttyS4): it could not be opened (Invalid function).")
            << message;
    }
}

}  // namespace
}  // namespace r462xe
