#include "platform/PrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

Error refusal(const QString &why, const QString &path) {
    return Error(PrivateFolder::PrivateFolderErrorDomain, PrivateFolder::NotPrivate,
                 why.arg(QDir::toNativeSeparators(path)), {{QStringLiteral("path"), path}});
}

Error notMade(const QString &path, int code) {
    return Error(
        PrivateFolder::PrivateFolderErrorDomain, PrivateFolder::NotMade,
        QCoreApplication::translate("PrivateFolder", "The folder “%1” could not be made: %2")
            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(code))),
        {{QStringLiteral("path"), path}, {QStringLiteral("errno"), code}});
}

// Why the entry that stands at path, which could not be opened as a folder, is not one.
Error notAFolder(const QString &path, int openError) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? notMade(path, ENOENT)
                               : refusal(QCoreApplication::translate("PrivateFolder",
                                                                     "“%1” cannot be looked into."),
                                         path);
    if (S_ISLNK(status.st_mode))
        return refusal(
            QCoreApplication::translate("PrivateFolder", "A symbolic link stands at “%1”."), path);
    if (!S_ISDIR(status.st_mode))
        return refusal(QCoreApplication::translate("PrivateFolder", "“%1” is not a folder."), path);
    return refusal(QCoreApplication::translate("PrivateFolder", "“%1” cannot be looked into: ") +
                       QString::fromLocal8Bit(std::strerror(openError)),
                   path);
}

bool exists(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

} // namespace

bool PrivateFolder::check(const QString &path, Error *error) {
    // Opened, not looked up by name: the folder checked and narrowed is the one that stands there.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Error::assign(error, notAFolder(path, errno));
        return false;
    }
    struct stat status {};
    Error why;
    if (::fstat(fd, &status) != 0)
        why = notAFolder(path, errno);
    else if (status.st_uid != ::geteuid())
        why = refusal(QCoreApplication::translate("PrivateFolder",
                                                  "The folder “%1” belongs to another user."),
                      path);
    else if ((status.st_mode & S_IWOTH) != 0)
        why = refusal(
            QCoreApplication::translate("PrivateFolder", "Anyone may write in the folder “%1”."),
            path);
    else if ((status.st_mode & 077) != 0 && ::fchmod(fd, S_IRWXU) != 0 &&
             (status.st_mode & S_IWGRP) != 0)
        why = refusal(QCoreApplication::translate(
                          "PrivateFolder", "Others of its group may write in the folder “%1”."),
                      path);
    ::close(fd);
    Error::assign(error, why);
    return !why;
}

bool PrivateFolder::ensure(const QString &path, Error *error) {
    Error why;
    if (check(path, &why))
        return true;
    if (why.code() != NotMade) {
        Error::assign(error, why);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) != 0 && errno != EEXIST) {
        Error::assign(error, notMade(path, errno));
        return false;
    }
    return check(path, error);
}

QStringList PrivateFolder::findAll(const QString &parent, const QString &name,
                                   QList<Error> *refused) {
    QStringList candidates{name};
    candidates += QDir(parent).entryList(
        {name + QStringLiteral("-??????")},
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList found;
    for (const QString &candidate : std::as_const(candidates)) {
        const QString path = parent + QLatin1Char('/') + candidate;
        if (!exists(path))
            continue;
        Error why;
        if (check(path, &why))
            found.append(path);
        else if (refused)
            refused->append(why);
    }
    return found;
}

QString PrivateFolder::findOrMake(const QString &parent, const QString &name, QList<Error> *refused,
                                  Error *error) {
    if (const QStringList found = findAll(parent, name, refused); !found.isEmpty())
        return found.constFirst();
    const QString named = parent + QLatin1Char('/') + name;
    if (!exists(named))
        return ensure(named, error) ? named : QString();
    // Taken: a name no one can have chosen in advance.
    QDir().mkpath(parent);
    QByteArray fresh = QFile::encodeName(named + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(fresh.data()) == nullptr) {
        Error::assign(error, notMade(named, errno));
        return QString();
    }
    const QString made = QFile::decodeName(fresh);
    return check(made, error) ? made : QString();
}

int PrivateFolder::openOwnFile(const QString &path, int flags) {
    const QByteArray encoded = QFile::encodeName(path);
    // Looked at first, so that a device is not even opened; then checked again as opened.
    const auto refuse = [](const struct stat &status) {
        if (!S_ISREG(status.st_mode))
            return S_ISLNK(status.st_mode) ? ELOOP : EINVAL;
        return status.st_uid == ::geteuid() ? 0 : EPERM;
    };
    struct stat status {};
    if (::lstat(encoded.constData(), &status) != 0)
        return -1;
    if (const int code = refuse(status); code != 0) {
        errno = code;
        return -1;
    }
    const int fd = ::open(encoded.constData(),
                          (flags & O_ACCMODE) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int code = ::fstat(fd, &status) != 0 ? errno : refuse(status);
    if (code != 0) {
        ::close(fd);
        errno = code;
        return -1;
    }
    return fd;
}

std::optional<QByteArray> PrivateFolder::readOwnFile(const QString &path, int *mode) {
    const int fd = openOwnFile(path, O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    if (mode)
        *mode = ::fstat(fd, &status) == 0 ? int(status.st_mode & 0777) : -1;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        errno = EIO;
        return std::nullopt;
    }
    QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        errno = EIO;
        return std::nullopt;
    }
    return contents;
}

bool PrivateFolder::discardFile(const QString &path) {
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return true;
    const int fd = openOwnFile(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool emptied = ::ftruncate(fd, 0) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    return emptied;
}

} // namespace platform
