#include "platform/DamagedFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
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
    // The companions first: a journal left beside a new file of the old name would be applied
    // to it.
    for (const QString &suffix : companionSuffixes) {
        if (entryExists(path + suffix) &&
            std::rename(QFile::encodeName(path + suffix).constData(),
                        QFile::encodeName(aside + suffix).constData()) != 0) {
            const int code = errno;
            Error::assign(
                error, Error::posix(code, QStringLiteral("“%1” could not be set aside: %2")
                                              .arg(QFileInfo(path + suffix).fileName(),
                                                   QString::fromLocal8Bit(std::strerror(code)))));
            return {};
        }
    }
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) !=
        0) {
        const int code = errno;
        Error::assign(error,
                      Error::posix(code, QStringLiteral("“%1” could not be set aside: %2")
                                             .arg(QFileInfo(path).fileName(),
                                                  QString::fromLocal8Bit(std::strerror(code)))));
        return {};
    }
    return aside;
}

} // namespace DamagedFile

} // namespace platform
