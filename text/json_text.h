// JSON for the programs that read the runner's output: one object per line, built field by field.
// The program's texts are UTF-8, and JSON strings are too; a byte of the meter's that stands in a
// text as it came is written as its Latin-1 character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace r462xe {

// `text` as a JSON string, quotes included: its UTF-8 characters as they are, any other byte from
// 0x80 to 0xFF as its Latin-1 character in UTF-8, quote and backslash escaped, control characters
// (below 0x20, and DEL) escaped, with the short escapes where JSON has them.
std::string json_string(std::string_view text);

// A number as JSON writes it: the shortest form that reads back as the same value ("0.5", "59",
// "1e+21"); a value that is not finite, which JSON has no word for, as null.
std::string json_number(double value);

// One JSON object on one line, its fields in the order they are added.
class JsonObject {
  public:
    JsonObject& text(std::string_view key, std::string_view latin1);
    JsonObject& number(std::string_view key, double value);
    JsonObject& flag(std::string_view key, bool value);
    JsonObject& null(std::string_view key);
    // An array of texts.
    JsonObject& texts(std::string_view key, const std::vector<std::string>& latin1);

    // "{...}", without a line end.
    std::string line() const { return "{" + fields_ + "}"; }

  private:
    JsonObject& raw(std::string_view key, const std::string& json);

    std::string fields_;
};

}  // namespace r462xe
