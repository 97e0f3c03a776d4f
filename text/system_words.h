// The system's own words for a failure, put into a sentence of the program's own.
#pragma once

#include <string>
#include <string_view>

namespace r462xe {

// `text` without the line break and blanks a system may end its message with, and without the
// message's own full stop: the sentence around it ends once, with its own. An ellipsis stays.
inline std::string system_words(std::string_view text) {
    auto trim_blanks = [&text] {
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' ||
                                 text.back() == '\t'))
            text.remove_suffix(1);
    };
    trim_blanks();
    if (text.ends_with('.') && !text.ends_with("..")) {
        text.remove_suffix(1);
        trim_blanks();
    }
    return std::string(text);
}

}  // namespace r462xe
