// QSerialPort (Qt 6) takes a lock file named for the device in the first of its lock folders
// that it may read and that either holds that file already or may be written. Its folders and
// their order, as the library looks at them on Linux.
#include "qt/serial_lock_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "serial/serial_lock_rule.h"

namespace r462xe {

std::string serial_lock_file(const std::string& device) {
    const QString name = QString::fromStdString(serial_lock_name(device));
    const QStringList folders = {QStringLiteral("/var/lock"),
                                 QStringLiteral("/etc/locks"),
                                 QStringLiteral("/var/spool/locks"),
                                 QStringLiteral("/var/spool/uucp"),
                                 QStringLiteral("/tmp"),
                                 QStringLiteral("/var/tmp"),
                                 QStringLiteral("/var/lock/lockdev"),
                                 QStringLiteral("/run/lock"),
                                 QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
    for (const QString& folder : folders) {
        const QFileInfo info(folder);
        if (!info.isReadable()) continue;
        const QString path = folder + QLatin1Char('/') + name;
        if (QFile::exists(path) || info.isWritable()) return path.toStdString();
    }
    return {};
}

}  // namespace r462xe
