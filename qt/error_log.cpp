/*
 * Each line goes to standard error after the application's name in the local encoding, flushed at
 * once.
 */
#include "qt/error_log.h"

#include <QCoreApplication>
#include <cstdio>

namespace r462xe {

void QtErrorLog::write_line(const std::string& line) {
    const QByteArray name = QCoreApplication::applicationName().toLocal8Bit();
    std::fprintf(stderr, "%s: %s\n", name.constData(), line.c_str());
    std::fflush(stderr);
}

}  // namespace r462xe
