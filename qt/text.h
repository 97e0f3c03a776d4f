// The logic's texts are UTF-8 bytes; Qt's are Unicode.
#pragma once

#include <QString>
#include <string>

#include "text/utf8_text.h"

namespace r462xe {

inline QString from_bytes(const std::string& text) {
    const std::string utf8 = utf8_text(text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace r462xe
