// A label shows its caption on one line: the line break that ends the warning text is not a line
// of its own on screen.
#pragma once

#include <string>

namespace r462xe {

// The caption with each CR LF as one line feed and no line end at its end.
inline std::string label_line(std::string caption) {
    for (auto at = caption.find("\r\n"); at != std::string::npos; at = caption.find("\r\n", at))
        caption.erase(at, 1);
    while (!caption.empty() && (caption.back() == '\n' || caption.back() == '\r'))
        caption.pop_back();
    return caption;
}

}  // namespace r462xe
