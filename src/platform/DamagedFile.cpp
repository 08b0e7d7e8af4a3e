#include "platform/DamagedFile.h"

#include "platform/SafeFileWrite.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace platform {

namespace DamagedFile {

namespace {

bool entryExists(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// A free name for the file and all its companions.
QString freeName(const QString &path, const QStringList &companionSuffixes, const QDateTime &now) {
    const QString stem =
        path + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int number = 1;; ++number) {
        const QString candidate =
            number == 1 ? stem : stem + QLatin1Char(' ') + QString::number(number);
        bool free = !entryExists(candidate);
        for (const QString &suffix : companionSuffixes) {
            free = free && !entryExists(candidate + suffix);
        }
        if (free) {
            return candidate;
        }
    }
}

} // namespace

QString setAside(const QString &path, const QStringList &companionSuffixes, Error *error,
                 const QDateTime &now) {
    const QString aside = freeName(path, companionSuffixes, now);
    const auto failed = [error](const QString &moved, int code) {
        Error::assign(error,
                      Error::posix(code, QStringLiteral("“%1” could not be set aside: %2")
                                             .arg(QFileInfo(moved).fileName(),
                                                  QString::fromLocal8Bit(std::strerror(code)))));
        return QString();
    };
    // The companions first: a journal left beside a new file of the old name would be applied
    // to it.
    for (const QString &suffix : companionSuffixes) {
        if (!entryExists(path + suffix)) {
            continue;
        }
        if (const int code = renameWithoutReplacing(path + suffix, aside + suffix); code != 0) {
            return failed(path + suffix, code);
        }
    }
    if (const int code = renameWithoutReplacing(path, aside); code != 0) {
        return failed(path, code);
    }
    return aside;
}

} // namespace DamagedFile

} // namespace platform
