#include "platform/SafeFileWrite.h"

#include "platform/FileModes.h"
#include "platform/RegularFile.h"
#include "platform/TemporaryFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("SafeFileWrite", text);
}

SafeFileWrite::TestHooks &testHooks() {
    static SafeFileWrite::TestHooks hooks;
    return hooks;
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
    case SafeFileWrite::OutOfSpace:
        text = tr("“%1” could not be saved because the disk is full.");
        break;
    case SafeFileWrite::ReadFailed:
        text = tr("“%1” could not be read.");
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

// The reasons a path cannot be written, whatever the way. *existingMode: the permissions of the
// file standing there, -1 when there is none.
bool checkTarget(const QString &path, bool mayExist, int *existingMode, Error *error) {
    if (existingMode != nullptr) {
        *existingMode = -1;
    }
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
            *existingMode = int(status.st_mode & 07777);
        }
        return true;
    }
    struct stat folder {};
    if (!statAt(QFileInfo(path).path(), &folder) || !S_ISDIR(folder.st_mode)) {
        return fail(error, SafeFileWrite::NoFolder, path);
    }
    return true;
}

// Gives the finished file at path, a regular file of the caller's, its mode; links are not
// followed. Should the system refuse, the file keeps the narrower mode it was made with.
void setModeOf(const QString &path, int mode) {
    ::fchmodat(AT_FDCWD, encoded(path).constData(), mode_t(mode), AT_SYMLINK_NOFOLLOW);
}

bool writeAll(int fd, const char *data, qsizetype left) {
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

SafeFileWrite::ErrorCode writeFailure(int systemError) {
    return systemError == ENOSPC || systemError == EDQUOT ? SafeFileWrite::OutOfSpace
                                                          : SafeFileWrite::WriteFailed;
}

// What goes into the temporary file: 0, or the errno value of the failure (with *readFailed set
// when the source, not the temporary file, failed).
using Filler = std::function<int(int fd, bool *readFailed)>;

Filler bytesFiller(const QByteArray &contents) {
    return [&contents](int fd, bool *) {
        return writeAll(fd, contents.constData(), contents.size()) ? 0 : errno;
    };
}

// Copies the file open at source in pieces.
Filler copyFiller(int source) {
    return [source](int fd, bool *readFailed) {
        QByteArray piece(qsizetype(1) << 20, Qt::Uninitialized);
        for (;;) {
            const ssize_t count = ::read(source, piece.data(), size_t(piece.size()));
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count < 0) {
                *readFailed = true;
                return errno;
            }
            if (count == 0) {
                return 0;
            }
            if (!writeAll(fd, piece.constData(), count)) {
                return errno;
            }
        }
    };
}

// Writes the temporary file beside path; its name on success. The file is made with the owner's
// rights alone and gets finalMode only once it is whole: a document kept from others is never
// readable by them, not even the part of it written so far.
QString writeTemporary(const QString &path, const Filler &fill,
                       const SafeFileWrite::Options &options, int finalMode, Error *error) {
    TemporaryFiles::noteFolder(QFileInfo(path).path());
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString temporary = SafeFileWrite::temporaryPathFor(path);
        const int fd = ::open(encoded(temporary).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              mode_t(FileModes::privateMode(finalMode)));
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            const int code = errno;
            fail(error, writeFailure(code), path, code);
            return {};
        }
        bool readFailed = false;
        int systemError = fill(fd, &readFailed);
        if (systemError == 0 && testHooks().filled) {
            testHooks().filled(temporary);
        }
        // A mode that was asked for must hold. One that follows the document's is given where
        // the file system keeps modes at all (a memory stick's may not): the file then has the
        // one it was made with, or the file system's own.
        if (systemError == 0 && ::fchmod(fd, mode_t(finalMode)) != 0 && options.permissions >= 0) {
            systemError = errno;
        }
        if (systemError == 0 && options.modificationDate.isValid() &&
            !setDate(fd, options.modificationDate)) {
            systemError = errno;
        }
        if (systemError == 0 && options.flush && ::fdatasync(fd) != 0) {
            systemError = errno;
        }
        if (::close(fd) != 0 && systemError == 0) {
            systemError = errno;
        }
        if (systemError != 0) {
            ::unlink(encoded(temporary).constData());
            fail(error, readFailed ? SafeFileWrite::ReadFailed : writeFailure(systemError), path,
                 systemError);
            return {};
        }
        return temporary;
    }
    fail(error, SafeFileWrite::WriteFailed, path, EEXIST);
    return {};
}

bool place(const QString &temporary, const QString &path, bool replacing, Error *error) {
    const int result =
        replacing
            ? (::rename(encoded(temporary).constData(), encoded(path).constData()) == 0 ? 0 : errno)
            : renameWithoutReplacing(temporary, path);
    if (result != 0) {
        return fail(error,
                    result == EEXIST ? SafeFileWrite::AlreadyExists : SafeFileWrite::PlaceFailed,
                    path, result == EEXIST ? 0 : result);
    }
    return true;
}

// Puts the caller's finished file (as it was when status was taken) in place with mode, however
// its writer made it; a file that stays where it was gets its own mode back.
bool placeWithMode(const QString &temporary, const struct stat &status, const QString &path,
                   int mode, bool replacing, Error *error) {
    const int ownMode = int(status.st_mode & 07777);
    if (ownMode != mode) {
        setModeOf(temporary, mode);
    }
    if (place(temporary, path, replacing, error)) {
        return true;
    }
    if (ownMode != mode) {
        setModeOf(temporary, ownMode);
    }
    return false;
}

// The mode a file written with options gets: asked for, else the one it replaces (existingMode,
// -1 for none), else what a new file or a copy of sourceMode (-1 for bytes of the caller's) gets.
int modeFor(const SafeFileWrite::Options &options, int existingMode, int sourceMode) {
    return options.permissions >= 0 ? options.permissions
           : existingMode >= 0
               ? existingMode
               : FileModes::copyMode(sourceMode >= 0 ? sourceMode : options.copiedMode);
}

// sourceMode: the mode of the file whose copy is written (-1 for bytes of the caller's).
bool write(const QString &path, bool replacing, const Filler &fill, int sourceMode,
           const SafeFileWrite::Options &options, Error *error) {
    int existingMode = -1;
    if (!checkTarget(path, replacing, &existingMode, error)) {
        return false;
    }
    const int finalMode = modeFor(options, existingMode, sourceMode);
    const QString temporary = writeTemporary(path, fill, options, finalMode, error);
    if (temporary.isEmpty()) {
        return false;
    }
    const bool placed = place(temporary, path, replacing, error);
    if (!placed) {
        ::unlink(encoded(temporary).constData());
    }
    return placed;
}

bool writeCopy(const QString &source, const QString &path, bool replacing,
               const SafeFileWrite::Options &options, Error *error) {
    Error refused;
    const RegularFile file =
        RegularFile::openForReading(source, RegularFile::Links::Refuse, &refused);
    if (!file.isOpen()) {
        Error::assign(error, Error(SafeFileWriteErrorDomain,
                                   refused.code() == RegularFile::SymbolicLink
                                       ? SafeFileWrite::SymbolicLink
                                       : SafeFileWrite::ReadFailed,
                                   refused.description(), refused.userInfo()));
        return false;
    }
    return write(path, replacing, copyFiller(file.descriptor()), file.permissions(), options,
                 error);
}

} // namespace

QString SafeFileWrite::temporaryPathFor(const QString &path) {
    return TemporaryFiles::newPath(QFileInfo(path).path(), TemporaryFiles::WritePrefix);
}

QString SafeFileWrite::writeBeside(const QString &path, const QByteArray &contents, Error *error,
                                   const Options &options) {
    return writeTemporary(path, bytesFiller(contents), options, modeFor(options, -1, -1), error);
}

void SafeFileWrite::setTestHooks(TestHooks hooks) {
    testHooks() = std::move(hooks);
}

bool SafeFileWrite::isTemporaryName(const QString &name) {
    return name.startsWith(TemporaryFiles::WritePrefix) && TemporaryFiles::isTemporaryName(name);
}

bool SafeFileWrite::isOutOfSpace(const Error &error) {
    return error.domain() == SafeFileWriteErrorDomain && error.code() == OutOfSpace;
}

int SafeFileWrite::systemErrorOf(const Error &error) {
    if (error.domain() == SafeFileWriteErrorDomain && error.code() == AlreadyExists) {
        return EEXIST;
    }
    return error.userInfo().value(QStringLiteral("errno"), EIO).toInt();
}

bool SafeFileWrite::replace(const QString &path, const QByteArray &contents, Error *error,
                            const Options &options) {
    return write(path, true, bytesFiller(contents), -1, options, error);
}

bool SafeFileWrite::create(const QString &path, const QByteArray &contents, Error *error,
                           const Options &options) {
    return write(path, false, bytesFiller(contents), -1, options, error);
}

bool SafeFileWrite::replaceWithCopy(const QString &source, const QString &path, Error *error,
                                    const Options &options) {
    return writeCopy(source, path, true, options, error);
}

bool SafeFileWrite::createCopy(const QString &source, const QString &path, Error *error,
                               const Options &options) {
    return writeCopy(source, path, false, options, error);
}

bool SafeFileWrite::replaceWith(const QString &temporaryPath, const QString &path, Error *error) {
    struct stat status {};
    if (!statAt(temporaryPath, &status) || !S_ISREG(status.st_mode)) {
        return fail(error, NoSource, path);
    }
    int existingMode = -1;
    if (!checkTarget(path, true, &existingMode, error)) {
        return false;
    }
    return placeWithMode(temporaryPath, status, path,
                         existingMode >= 0 ? existingMode : FileModes::newFileMode(), true, error);
}

bool SafeFileWrite::createFrom(const QString &temporaryPath, const QString &path, Error *error) {
    struct stat status {};
    if (!statAt(temporaryPath, &status) || !S_ISREG(status.st_mode)) {
        return fail(error, NoSource, path);
    }
    if (!checkTarget(path, false, nullptr, error)) {
        return false;
    }
    return placeWithMode(temporaryPath, status, path, FileModes::newFileMode(), false, error);
}

int renameWithoutReplacing(const QString &from, const QString &to) {
    return renameWithoutReplacing(QFile::encodeName(from), QFile::encodeName(to));
}

int renameWithoutReplacing(const QByteArray &source, const QByteArray &target) {
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return 0;
    }
    const int code = errno;
    if (code != EINVAL && code != ENOSYS && code != EOPNOTSUPP) {
        return code;
    }
    // The file system does not know the flag: a hard link cannot replace anything either.
    struct stat status {};
    if (::lstat(source.constData(), &status) != 0) {
        return errno;
    }
    if (!S_ISDIR(status.st_mode)) {
        if (::link(source.constData(), target.constData()) == 0) {
            if (::unlink(source.constData()) == 0) {
                return 0;
            }
            const int unlinkCode = errno;
            ::unlink(target.constData());
            return unlinkCode;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) {
            return errno;
        }
    }
    // No hard links here (a folder, or a file system without them): check, then rename.
    if (::lstat(target.constData(), &status) == 0) {
        return EEXIST;
    }
    if (errno != ENOENT) {
        return errno;
    }
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

} // namespace platform
