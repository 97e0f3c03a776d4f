/*
 * Hashes an update image's bytes with Qt's SHA-256 for the update history.
 */
#include "qt/update_history.h"

#include <QCryptographicHash>

namespace r462xe {

std::string QtUpdateHistory::sha256(const std::string& bytes) {
    // The 32-byte digest comes back as 64 lower-case hexadecimal characters.
    return QCryptographicHash::hash(
               QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
               QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

}  // namespace r462xe
