#include "platform/SafeFileWrite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("SafeFileWrite", text);
}

Error failure(SafeFileWrite::ErrorCode code, const QString &path, int systemError = 0) {
    const QString name = QFileInfo(path).fileName();
    QString text;
    switch (code) {
    case SafeFileWrite::SymbolicLink:
        text = tr("“%1” is a symbolic link; Kelvora does not write through it.");
        break;
    case SafeFileWrite::NotAFile:
        text = tr("“%1” is not a file.");
        break;
    case SafeFileWrite::AlreadyExists:
        text = tr("“%1” exists already.");
        break;
    case SafeFileWrite::NoFolder:
        text = tr("The folder of “%1” does not exist.");
        break;
    case SafeFileWrite::WriteFailed:
        text = tr("“%1” could not be written.");
        break;
    case SafeFileWrite::PlaceFailed:
        text = tr("“%1” could not be saved in its place.");
        break;
    case SafeFileWrite::NoSource:
        text = tr("The new contents of “%1” are missing.");
        break;
    }
    text = text.arg(name);
    if (systemError != 0) {
        text += QLatin1Char(' ') + QString::fromLocal8Bit(std::strerror(systemError));
    }
    return Error(SafeFileWriteErrorDomain, code, text,
                 systemError != 0 ? QVariantMap{{QStringLiteral("errno"), systemError}}
                                  : QVariantMap{});
}

bool fail(Error *error, SafeFileWrite::ErrorCode code, const QString &path, int systemError = 0) {
    Error::assign(error, failure(code, path, systemError));
    return false;
}

QByteArray encoded(const QString &path) {
    return QFile::encodeName(path);
}

// What stands at path, without following a link: 0 (nothing), or the st_mode.
bool statAt(const QString &path, struct stat *status) {
    return ::lstat(encoded(path).constData(), status) == 0;
}

// The reasons a path cannot be written, whatever the way.
bool checkTarget(const QString &path, bool mayExist, mode_t *existingMode, Error *error) {
    struct stat status {};
    if (statAt(path, &status)) {
        if (S_ISLNK(status.st_mode)) {
            return fail(error, SafeFileWrite::SymbolicLink, path);
        }
        if (!mayExist) {
            return fail(error, SafeFileWrite::AlreadyExists, path);
        }
        if (!S_ISREG(status.st_mode)) {
            return fail(error, SafeFileWrite::NotAFile, path);
        }
        if (existingMode != nullptr) {
            *existingMode = status.st_mode & 07777;
        }
        return true;
    }
    struct stat folder {};
    if (!statAt(QFileInfo(path).path(), &folder) || !S_ISDIR(folder.st_mode)) {
        return fail(error, SafeFileWrite::NoFolder, path);
    }
    return true;
}

bool writeAll(int fd, const QByteArray &contents) {
    const char *data = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

bool setDate(int fd, const QDateTime &date) {
    struct timespec times[2] = {};
    times[0].tv_sec = times[1].tv_sec = date.toSecsSinceEpoch();
    return ::futimens(fd, times) == 0;
}

// Writes the temporary file beside path; its name on success.
QString writeTemporary(const QString &path, const QByteArray &contents,
                       const SafeFileWrite::Options &options, const mode_t *keepMode,
                       Error *error) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString temporary = SafeFileWrite::temporaryPathFor(path);
        // 0666: the umask decides, as for any file the user makes.
        const int fd = ::open(encoded(temporary).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            fail(error, SafeFileWrite::WriteFailed, path, errno);
            return {};
        }
        bool written = writeAll(fd, contents);
        int systemError = written ? 0 : errno;
        if (written && keepMode != nullptr && ::fchmod(fd, *keepMode) != 0) {
            written = false;
            systemError = errno;
        }
        if (written && options.modificationDate.isValid() &&
            !setDate(fd, options.modificationDate)) {
            written = false;
            systemError = errno;
        }
        if (written && ::fdatasync(fd) != 0) {
            written = false;
            systemError = errno;
        }
        if (::close(fd) != 0 && written) {
            written = false;
            systemError = errno;
        }
        if (!written) {
            ::unlink(encoded(temporary).constData());
            fail(error, SafeFileWrite::WriteFailed, path, systemError);
            return {};
        }
        return temporary;
    }
    fail(error, SafeFileWrite::WriteFailed, path, EEXIST);
    return {};
}

// rename() that never replaces what stands at to.
int renameWithoutReplacing(const QByteArray &from, const QByteArray &to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the flag: a hard link fails the same way when to exists.
    if (::link(from.constData(), to.constData()) != 0) {
        return errno;
    }
    ::unlink(from.constData());
    return 0;
}

bool place(const QString &temporary, const QString &path, bool replacing, Error *error) {
    const QByteArray from = encoded(temporary);
    const QByteArray to = encoded(path);
    const int result = replacing ? (::rename(from.constData(), to.constData()) == 0 ? 0 : errno)
                                 : renameWithoutReplacing(from, to);
    if (result != 0) {
        return fail(error,
                    result == EEXIST ? SafeFileWrite::AlreadyExists : SafeFileWrite::PlaceFailed,
                    path, result == EEXIST ? 0 : result);
    }
    return true;
}

} // namespace

QString SafeFileWrite::temporaryPathFor(const QString &path) {
    const quint64 random = QRandomGenerator::global()->generate64();
    return QFileInfo(path).path() + QLatin1Char('/') + QLatin1String(TemporaryPrefix) +
           QStringLiteral("%1").arg(random, 16, 16, QLatin1Char('0'));
}

bool SafeFileWrite::isTemporaryName(const QString &name) {
    static const QRegularExpression pattern(QStringLiteral("^\\.kelvora-write-[0-9a-f]{16}$"));
    return pattern.match(name).hasMatch();
}

bool SafeFileWrite::replace(const QString &path, const QByteArray &contents, Error *error,
                            const Options &options) {
    mode_t mode = 0;
    struct stat status {};
    if (!checkTarget(path, true, &mode, error)) {
        return false;
    }
    const mode_t *keepMode = statAt(path, &status) ? &mode : nullptr;
    const QString temporary = writeTemporary(path, contents, options, keepMode, error);
    if (temporary.isEmpty()) {
        return false;
    }
    if (!replaceWith(temporary, path, error)) {
        ::unlink(encoded(temporary).constData());
        return false;
    }
    return true;
}

bool SafeFileWrite::create(const QString &path, const QByteArray &contents, Error *error,
                           const Options &options) {
    if (!checkTarget(path, false, nullptr, error)) {
        return false;
    }
    const QString temporary = writeTemporary(path, contents, options, nullptr, error);
    if (temporary.isEmpty()) {
        return false;
    }
    if (!createFrom(temporary, path, error)) {
        ::unlink(encoded(temporary).constData());
        return false;
    }
    return true;
}

bool SafeFileWrite::replaceWith(const QString &temporaryPath, const QString &path, Error *error) {
    struct stat status {};
    if (!statAt(temporaryPath, &status) || !S_ISREG(status.st_mode)) {
        return fail(error, NoSource, path);
    }
    mode_t mode = 0;
    if (!checkTarget(path, true, &mode, error)) {
        return false;
    }
    // The new file is no more open to others than the one it replaces.
    struct stat replaced {};
    if (statAt(path, &replaced)) {
        ::chmod(encoded(temporaryPath).constData(), mode);
    }
    return place(temporaryPath, path, true, error);
}

bool SafeFileWrite::createFrom(const QString &temporaryPath, const QString &path, Error *error) {
    struct stat status {};
    if (!statAt(temporaryPath, &status) || !S_ISREG(status.st_mode)) {
        return fail(error, NoSource, path);
    }
    return checkTarget(path, false, nullptr, error) && place(temporaryPath, path, false, error);
}

} // namespace platform
