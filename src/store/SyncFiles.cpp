#include "store/SyncFiles.h"

#include "components/dropbox/ContentHash.h"
#include "shell/support/StringAdditions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SyncFiles {

namespace {

platform::Error fileError(int code, const QString &what, const QString &path) {
    return platform::Error::posix(code, QStringLiteral("%1 “%2” (%3)")
                                            .arg(what, QFileInfo(path).fileName(),
                                                 QString::fromLocal8Bit(std::strerror(code))));
}

// The real path of folder: the deepest existing folder at or above it resolved, the missing rest
// appended as named. Null when an entry on the way exists but cannot be resolved (a dangling or
// looping link, no access).
QString resolvedFolder(const QString &folder) {
    QString existing = QDir::cleanPath(folder);
    QStringList missing;
    while (true) {
        if (char *real = ::realpath(QFile::encodeName(existing).constData(), nullptr)) {
            QString result = QFile::decodeName(real);
            std::free(real);
            for (auto name = missing.crbegin(); name != missing.crend(); ++name) {
                result +=
                    (result.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + *name;
            }
            return result;
        }
        const int reason = errno;
        const QFileInfo info(existing);
        if (reason != ENOENT || entryExists(existing) || info.path() == existing) {
            return {};
        }
        missing.append(info.fileName());
        existing = info.path();
    }
}

platform::Error containmentError(const QString &folder, const QString &text) {
    return platform::Error::posix(ELOOP, text.arg(QFileInfo(QDir::cleanPath(folder)).fileName()));
}

} // namespace

namespace {

bool isControlCharacter(char16_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// The length of the character at index: 2 for a surrogate pair, 1 for any other code unit, 0
// for a surrogate half without its partner.
qsizetype characterLength(const QString &name, qsizetype index) {
    const QChar c = name.at(index);
    if (c.isHighSurrogate()) {
        return index + 1 < name.size() && name.at(index + 1).isLowSurrogate() ? 2 : 0;
    }
    return c.isLowSurrogate() ? 0 : 1;
}

} // namespace

bool isAcceptableName(const QString &name) {
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QLatin1Char('/'))) {
        return false;
    }
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype length = characterLength(name, i);
        if (length == 0 || isControlCharacter(name.at(i).unicode())) {
            return false;
        }
        i += length;
    }
    return true;
}

QString printableName(const QString &name) {
    QString shown;
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype length = characterLength(name, i);
        const char16_t c = name.at(i).unicode();
        if (length == 0) {
            shown += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
            ++i;
        } else if (isControlCharacter(c)) {
            shown += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
            ++i;
        } else {
            shown += name.mid(i, length);
            i += length;
        }
    }
    return shown;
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

platform::Error folderContainmentError(const QString &folder, const QString &localRoot) {
    const QString tail =
        StringAdditions::pathTailBelowFolder(QDir::cleanPath(folder), QDir::cleanPath(localRoot));
    if (tail.isNull()) {
        return containmentError(
            folder,
            QCoreApplication::translate("SyncFiles", "“%1” is not inside the Documents folder."));
    }
    const QString realRoot = resolvedFolder(localRoot);
    const QString real = resolvedFolder(folder);
    if (realRoot.isNull() || real.isNull() ||
        real != QDir::cleanPath(realRoot + (tail == u"/" ? QString() : tail))) {
        return containmentError(
            folder, QCoreApplication::translate("SyncFiles", "“%1” is reached through a symbolic "
                                                             "link; links are not synced."));
    }
    return {};
}

bool isSymbolicLink(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

QString onDiskPath(const QString &path, const QString &localRoot) {
    QString tail = StringAdditions::pathTailBelowFolder(path, localRoot);
    if (tail.isNull()) {
        tail = StringAdditions::pathTailBelowFolder(path.normalized(QString::NormalizationForm_C),
                                                    localRoot);
    }
    if (tail.isNull()) {
        return path;
    }
    QString resolved = localRoot;
    for (const QString &component : tail.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString exact = resolved + QLatin1Char('/') + component;
        if (entryExists(exact)) {
            resolved = exact;
            continue;
        }
        const QString wanted = component.normalized(QString::NormalizationForm_C);
        QStringList matches;
        const QStringList names = QDir(resolved).entryList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            if (name.normalized(QString::NormalizationForm_C) == wanted) {
                matches.append(name);
            }
        }
        resolved += QLatin1Char('/') + (matches.size() == 1 ? matches.first() : component);
    }
    return resolved;
}

std::optional<FileTime> modificationTime(const QString &path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return FileTime{status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

std::optional<FileStamp> fileStamp(const QString &path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return FileStamp{{status.st_mtim.tv_sec, status.st_mtim.tv_nsec},
                     {status.st_ctim.tv_sec, status.st_ctim.tv_nsec},
                     status.st_size,
                     status.st_ino};
}

bool hasModificationDate(const QString &path, const QDateTime &date) {
    const std::optional<FileTime> time = modificationTime(path);
    return time && date.isValid() && time->nanoseconds == 0 &&
           time->seconds == date.toSecsSinceEpoch();
}

namespace {

// The access and modification times of a file dated date, to the second as the server gives it.
struct FileTimes {
    explicit FileTimes(const QDateTime &date) {
        times[0].tv_sec = times[1].tv_sec = date.toSecsSinceEpoch();
    }
    struct timespec times[2] = {};
};

void assignDateError(platform::Error *error, int code, const QString &path) {
    platform::Error::assign(
        error,
        fileError(code, QCoreApplication::translate("SyncFiles", "Could not set the date of"),
                  path));
}

} // namespace

bool setModificationDate(const QString &path, const QDateTime &date, platform::Error *error) {
    const FileTimes dated(date);
    if (!date.isValid() || ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), dated.times,
                                       AT_SYMLINK_NOFOLLOW) != 0) {
        assignDateError(error, date.isValid() ? errno : EINVAL, path);
        return false;
    }
    return true;
}

bool createPlaceholder(const QString &path, const QDateTime &date, platform::Error *error) {
    const QByteArray encoded = QFile::encodeName(path);
    // 0666: the umask decides, as for any file the user makes.
    const int fd =
        ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        platform::Error::assign(
            error,
            fileError(errno, QCoreApplication::translate("SyncFiles", "Could not create"), path));
        return false;
    }
    const FileTimes times(date);
    const bool dated = date.isValid() && ::futimens(fd, times.times) == 0;
    const int code = dated ? 0 : date.isValid() ? errno : EINVAL;
    ::close(fd);
    if (!dated) {
        ::unlink(encoded.constData());
        assignDateError(error, code, path);
        return false;
    }
    return true;
}

bool haveSameContents(const QString &first, const QString &second) {
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size()) {
        return false;
    }
    constexpr qint64 chunk = 1 << 20;
    while (!a.atEnd()) {
        if (a.read(chunk) != b.read(chunk)) {
            return false;
        }
    }
    return true;
}

int openRegularFile(const QString &path, platform::Error *error) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        platform::Error::assign(
            error, code == ELOOP
                       ? linkNotSyncedError(path)
                       : fileError(code, QCoreApplication::translate("SyncFiles", "Could not read"),
                                   path));
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        platform::Error::assign(
            error, platform::Error::posix(
                       S_ISDIR(status.st_mode) ? EISDIR : EINVAL,
                       QCoreApplication::translate(
                           "SyncFiles", "“%1” is not a regular file, so it is not synced.")
                           .arg(QFileInfo(path).fileName())));
        return -1;
    }
    return fd;
}

std::optional<QByteArray> readFile(const QString &path, platform::Error *error) {
    const int fd = openRegularFile(path, error);
    QFile file;
    if (fd < 0) {
        return std::nullopt;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        platform::Error::assign(
            error,
            fileError(EIO, QCoreApplication::translate("SyncFiles", "Could not read"), path));
        return std::nullopt;
    }
    return file.readAll();
}

QString contentHash(const QString &path, platform::Error *error) {
    const int fd = openRegularFile(path, error);
    if (fd < 0) {
        return {};
    }
    dropbox::ContentHash hash;
    QByteArray piece(qsizetype(1) << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t count = ::read(fd, piece.data(), size_t(piece.size()));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            const int code = errno;
            ::close(fd);
            platform::Error::assign(
                error,
                fileError(code, QCoreApplication::translate("SyncFiles", "Could not read"), path));
            return {};
        }
        if (count == 0) {
            break;
        }
        hash.addData(QByteArrayView(piece.constData(), count));
    }
    ::close(fd);
    return hash.result();
}

std::optional<StampedHash> stampedContentHash(const QString &path) {
    const std::optional<FileStamp> before = fileStamp(path);
    if (!before) {
        return std::nullopt;
    }
    QString hash = contentHash(path);
    if (hash.isNull() || fileStamp(path) != before) {
        return std::nullopt;
    }
    return StampedHash{*before, hash};
}

platform::Error linkNotSyncedError(const QString &path) {
    return platform::Error::posix(
        ELOOP,
        QCoreApplication::translate("SyncFiles", "“%1” is a symbolic link; links are not synced.")
            .arg(QFileInfo(path).fileName()));
}

bool entryExists(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

} // namespace SyncFiles
