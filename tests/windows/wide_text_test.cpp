// The window's texts reach the Win32 controls as UTF-16, and the system's words come back as
// UTF-8: each name with its own letters, both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/windows/wide_text.h"

namespace r462xe {
namespace {

TEST(WideText, NamesKeepTheirLettersBothWays) {
    struct Case {
        std::string utf8;   // as the logic holds it
        std::wstring wide;  // as the system takes it
    };
    const std::vector<Case> cases = {
        {"C:\\users\\Jos\xC3\xA9", L"C:\\users\\Jos\u00E9"},
        {"C:\\users\\\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xE6\x97\xA5\\AppData\\Local",
         L"C:\\users\\\u0418\u0432\u0430\u043D\u65E5\\AppData\\Local"},
        {"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(wide(c.utf8), c.wide);
        EXPECT_EQ(utf8(c.wide), c.utf8);
    }
}

}  // namespace
}  // namespace r462xe
