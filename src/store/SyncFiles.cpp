#include "store/SyncFiles.h"

#include "shell/support/StringAdditions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace SyncFiles {

namespace {

platform::Error fileError(int code, const QString &what, const QString &path) {
    return platform::Error::posix(code, QStringLiteral("%1 “%2” (%3)")
                                            .arg(what, QFileInfo(path).fileName(),
                                                 QString::fromLocal8Bit(std::strerror(code))));
}

} // namespace

bool isAcceptableName(const QString &name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(QLatin1Char('/')) &&
           !name.contains(QChar(0));
}

QString childPath(const QString &folder, const QString &name, const QString &localRoot) {
    if (!isAcceptableName(name)) {
        return {};
    }
    const QString path = folder + QLatin1Char('/') + name;
    if (!StringAdditions::isPathInsideFolder(path, localRoot) ||
        !StringAdditions::isPathEqualOrInsideFolder(folder, localRoot)) {
        return {};
    }
    return path;
}

std::optional<FileTime> modificationTime(const QString &path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return FileTime{status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

bool hasModificationDate(const QString &path, const QDateTime &date) {
    const std::optional<FileTime> time = modificationTime(path);
    return time && date.isValid() && time->nanoseconds == 0 &&
           time->seconds == date.toSecsSinceEpoch();
}

bool setModificationDate(const QString &path, const QDateTime &date, platform::Error *error) {
    struct timespec times[2] = {};
    times[0].tv_sec = times[1].tv_sec = date.toSecsSinceEpoch();
    if (!date.isValid() || ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times,
                                       AT_SYMLINK_NOFOLLOW) != 0) {
        const int code = date.isValid() ? errno : EINVAL;
        platform::Error::assign(
            error,
            fileError(code, QCoreApplication::translate("SyncFiles", "Could not set the date of"),
                      path));
        return false;
    }
    return true;
}

bool replaceFileAtomically(const QString &path, const QByteArray &contents,
                           const QDateTime &modificationDate, platform::Error *error) {
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() ||
        !file.commit()) {
        platform::Error::assign(
            error,
            fileError(EIO, QCoreApplication::translate("SyncFiles", "Could not write"), path));
        return false;
    }
    return !modificationDate.isValid() || setModificationDate(path, modificationDate, error);
}

bool renameOver(const QString &from, const QString &to, platform::Error *error) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        platform::Error::assign(
            error,
            fileError(errno, QCoreApplication::translate("SyncFiles", "Could not replace"), to));
        return false;
    }
    return true;
}

bool writeNewFile(const QString &path, const QByteArray &contents, platform::Error *error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(contents) != contents.size() || !file.flush()) {
        const bool existed = file.error() == QFileDevice::OpenError && entryExists(path);
        if (!existed) {
            file.remove();
        }
        platform::Error::assign(
            error, fileError(existed ? EEXIST : EIO,
                             QCoreApplication::translate("SyncFiles", "Could not write"), path));
        return false;
    }
    return true;
}

std::optional<QByteArray> readFile(const QString &path, platform::Error *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::Error::assign(
            error, fileError(entryExists(path) ? EACCES : ENOENT,
                             QCoreApplication::translate("SyncFiles", "Could not read"), path));
        return std::nullopt;
    }
    return file.readAll();
}

bool entryExists(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

} // namespace SyncFiles
