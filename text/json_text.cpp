/*
 * Builds one-line JSON text for the programs that read the output. json_string first makes the
 * input valid UTF-8 through utf8_text, then escapes it byte by byte. json_number writes a double
 * in to_chars' shortest round-trip form. JsonObject appends each field as quoted key, colon and
 * value to one string, and line() wraps that string in braces.
 */
#include "text/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "text/utf8_text.h"

namespace r462xe {

std::string json_string(std::string_view text) {
    // Converting before escaping means the loop only sees valid UTF-8, so bytes from 0x80 up pass
    // through unchanged as parts of multibyte characters.
    const std::string utf8 = utf8_text(text);
    std::string out = "\"";
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    char escape[7];
                    std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string json_number(double value) {
    // NaN and the infinities have no JSON form; a conversion that does not fit the buffer also
    // falls back to null.
    if (!std::isfinite(value)) return "null";
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc{}) return "null";
    return std::string(text, end);
}

JsonObject& JsonObject::raw(std::string_view key, const std::string& json) {
    // A comma goes before every field but the first, so an object with no fields reads "{}".
    if (!fields_.empty()) fields_ += ",";
    fields_ += json_string(key) + ":" + json;
    return *this;
}

JsonObject& JsonObject::text(std::string_view key, std::string_view latin1) {
    return raw(key, json_string(latin1));
}

JsonObject& JsonObject::number(std::string_view key, double value) {
    return raw(key, json_number(value));
}

JsonObject& JsonObject::flag(std::string_view key, bool value) {
    return raw(key, value ? "true" : "false");
}

JsonObject& JsonObject::null(std::string_view key) {
    return raw(key, "null");
}

JsonObject& JsonObject::texts(std::string_view key, const std::vector<std::string>& latin1) {
    std::string array = "[";
    for (const std::string& text : latin1) {
        // A size above 1 means an element already follows the opening bracket; an empty vector
        // gives "[]".
        if (array.size() > 1) array += ",";
        array += json_string(text);
    }
    return raw(key, array + "]");
}

}  // namespace r462xe
