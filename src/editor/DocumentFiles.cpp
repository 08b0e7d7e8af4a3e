#include "editor/DocumentFiles.h"

#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/TextEncoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace DocumentFiles {

namespace {

bool isReadOnlyErrno(int code) {
    return code == EACCES || code == EPERM || code == EROFS;
}

// A file the process may not write: the rename that replaces it would get round its mode (and
// fail only for an immutable file), so it is asked first, with the process's own rights.
bool refuseReadOnly(const QString &path, platform::Error *error) {
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0 ||
        !isReadOnlyErrno(errno))
        return false;
    const int code = errno;
    platform::Error::assign(
        error, platform::Error(DocumentFilesErrorDomain, ReadOnly,
                               QCoreApplication::translate("DocumentFiles",
                                                           "“%1” cannot be changed in its place.")
                                       .arg(QFileInfo(path).fileName()) +
                                   QLatin1Char(' ') + QString::fromLocal8Bit(std::strerror(code)),
                               QVariantMap{{QStringLiteral("errno"), code}}));
    return true;
}

} // namespace

bool writeInPlace(const QString &path, const QByteArray &bytes, bool *created,
                  platform::Error *error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QFileInfo info(path);
    const bool existed = info.exists() || info.isSymLink();
    *created = !existed;
    if (existed && !info.isSymLink() && info.isFile() && refuseReadOnly(path, error))
        return false;
    return existed ? platform::SafeFileWrite::replace(path, bytes, error)
                   : platform::SafeFileWrite::create(path, bytes, error);
}

bool cannotBeChangedInPlace(const platform::Error &error) {
    if (error.domain() == DocumentFilesErrorDomain)
        return error.code() == ReadOnly;
    if (error.domain() != platform::SafeFileWriteErrorDomain)
        return false;
    const bool writing = error.code() == platform::SafeFileWrite::WriteFailed ||
                         error.code() == platform::SafeFileWrite::PlaceFailed;
    return writing && isReadOnlyErrno(error.userInfo().value(QStringLiteral("errno")).toInt());
}

QString writeRecoveryCopy(const QString &originalPath, const QString &text,
                          platform::Error *error) {
    QByteArray bytes = TextEncoder::encode(text, StringAdditions::TextEncoding::UTF8, false);
    // Only a broken surrogate keeps a text out of UTF-8: a stand-in for it beats losing the rest.
    if (bytes.isNull())
        bytes = text.toUtf8();
    const QString name = QFileInfo(originalPath).fileName();
    // A folder that has gone is not made again for the copy: it would come back in the sync.
    const QString beside = QFileInfo(originalPath).absolutePath();
    const QString places[] = {QFileInfo(beside).isDir() ? beside : QString(),
                              FileManagerAdditions::documentDirectory(),
                              platform::Sandbox::cachesPath(), platform::Sandbox::runtimePath()};
    for (const QString &folder : places) {
        if (folder.isEmpty())
            continue;
        const QString copyPath = FileManagerAdditions::conflictPathForPath(
            folder + QLatin1Char('/') + name, true, error);
        bool created = false;
        if (!copyPath.isNull() && writeInPlace(copyPath, bytes, &created, error))
            return copyPath;
    }
    return QString();
}

} // namespace DocumentFiles
