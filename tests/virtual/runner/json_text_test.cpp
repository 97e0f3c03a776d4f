// The JSON that the runner writes for other programs: its strings from the program's UTF-8 texts
// and the meter's bytes among them, its numbers, and its objects of one line.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "text/json_text.h"

namespace r462xe {
namespace {

// One row of the table: a name that labels a failure, the text given to json_string, and the JSON
// it must return, quotes included.
struct EscapeCase {
    const char* name;
    std::string text;
    std::string json;  // written out by hand
};

TEST(JsonString, EscapesAndLatin1CharactersAsUtf8) {
    const std::vector<EscapeCase> cases = {
        {"empty", "", R"("")"},
        {"plain ASCII", "SN55250001", R"("SN55250001")"},
        {"quote", "say \"hi\"", R"("say \"hi\"")"},
        {"backslash", "C:\\r462xe", R"("C:\\r462xe")"},
        {"slash stays", "/dev/ttyUSB0", R"("/dev/ttyUSB0")"},
        {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"other control bytes", std::string("\x00\x01\x1b\x1f", 4),
         R"("\u0000\u0001\u001b\u001f")"},
        {"DEL", "\x7f", R"("\u007f")"},
        {"space and tilde stay", " ~", R"(" ~")"},
        {"e acute", "caf\xe9", "\"caf\xc3\xa9\""},
        {"first byte above ASCII", "\x80", "\"\xc2\x80\""},
        {"no-break space", "\xa0", "\"\xc2\xa0\""},
        {"last Latin-1 byte", "\xff", "\"\xc3\xbf\""},
        {"micro and degree",
         "\xb5V \xb0"
         "C",
         "\"\xc2\xb5V \xc2\xb0"
         "C\""},
        {"line end of a power warning", "PC.\r\n", R"("PC.\r\n")"},
        // Names in the program's texts are UTF-8 already: written as they are.
        {"a folder named in UTF-8", "/home/Jos\xc3\xa9", "\"/home/Jos\xc3\xa9\""},
        {"Cyrillic and CJK in UTF-8", "C:\\users\\\xd0\x98\xd0\xb2\xe6\x97\xa5",
         "\"C:\\\\users\\\\\xd0\x98\xd0\xb2\xe6\x97\xa5\""},
        {"a character cut short", "\xe6\x97", "\"\xc3\xa6\xc2\x97\""},
        {"a surrogate's form", "\xed\xa0\x80", "\"\xc3\xad\xc2\xa0\xc2\x80\""},
    };
    for (const auto& c : cases) EXPECT_EQ(json_string(c.text), c.json) << c.name;
}

// Whole values print with no fraction or exponent (59, 61440), 1e21 prints as 1e+21, and infinity
// and NaN, which JSON cannot hold, print as null.
TEST(JsonNumber, ShortestFormAndNullForNoNumber) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "0"},
        {59, "59"},
        {0.5, "0.5"},
        {12.345, "12.345"},
        {-1, "-1"},
        {1e21, "1e+21"},
        {61440, "61440"},
        {std::numeric_limits<double>::infinity(), "null"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
    };
    for (const auto& [value, json] : cases) EXPECT_EQ(json_number(value), json) << json;
}

// Each call returns the object, so calls chain; the fields come out in the order of the calls,
// texts escapes its items as json_string does (\xe9 becomes C3 A9), and an empty list is written
// as [].
TEST(JsonObject, FieldsInOrderOnOneLine) {
    EXPECT_EQ(JsonObject().line(), "{}");
    EXPECT_EQ(JsonObject()
                  .number("time", 1.25)
                  .text("kind", "change")
                  .flag("on", true)
                  .flag("off", false)
                  .null("port")
                  .texts("items", {"COM1", "COM3  :SN\xe9"})
                  .texts("none", {})
                  .line(),
              "{\"time\":1.25,\"kind\":\"change\",\"on\":true,\"off\":false,\"port\":null,"
              "\"items\":[\"COM1\",\"COM3  :SN\xc3\xa9\"],\"none\":[]}");
}

}  // namespace
}  // namespace r462xe
