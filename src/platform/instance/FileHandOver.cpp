#include "platform/instance/FileHandOver.h"

#include "platform/CocoaErrors.h"
#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace platform {

namespace {

QString refuse(Error *error, int code, const QString &why) {
    Error::assign(error, Error(CocoaErrorDomain, code, why));
    return {};
}

QString tr(const char *text) {
    return QCoreApplication::translate("FileHandOver", text);
}

} // namespace

QString FileHandOver::freeInboxPath(const QString &inbox, const QString &fileName) {
    const QDir folder(inbox);
    QString candidate = folder.filePath(fileName);
    if (!QFileInfo::exists(candidate))
        return candidate;
    const QFileInfo name(fileName);
    const QString stem = name.completeBaseName();
    const QString suffix = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
    for (int number = 1; number < 1000; ++number) {
        candidate = folder.filePath(QStringLiteral("%1-%2%3").arg(stem).arg(number).arg(suffix));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

QString FileHandOver::copyIntoInbox(const QString &path, Error *error) {
    const QFileInfo source(path);
    if (!source.exists())
        return refuse(error, FileReadNoSuchFileError,
                      tr("The file \"%1\" does not exist.").arg(path));
    if (!source.isFile())
        return refuse(error, FileReadUnknownError, tr("\"%1\" is not a file.").arg(path));
    if (source.size() > MaximumFileSize)
        return refuse(error, FileTooLargeError,
                      tr("The file \"%1\" is too large to open (more than %2 MB).")
                          .arg(source.fileName())
                          .arg(MaximumFileSize / (1024 * 1024)));
    QFile input(source.absoluteFilePath());
    if (!input.open(QIODevice::ReadOnly))
        return refuse(error, FileReadNoPermissionError,
                      tr("The file \"%1\" cannot be read: %2").arg(path, input.errorString()));
    const QByteArray data = input.read(MaximumFileSize + 1);
    if (data.size() > MaximumFileSize)
        return refuse(error, FileTooLargeError,
                      tr("The file \"%1\" is too large to open.").arg(path));

    const QString inbox = Sandbox::inboxPath();
    if (!Sandbox::ensureFolder(inbox, error))
        return {};
    const QString destination = freeInboxPath(inbox, source.fileName());
    if (destination.isEmpty())
        return refuse(error, FileWriteFileExistsError,
                      tr("The Inbox has no free name for \"%1\".").arg(source.fileName()));
    // A copy is no more open than the file it copies.
    struct stat status {};
    SafeFileWrite::Options copy;
    copy.copiedMode = ::fstat(input.handle(), &status) == 0 ? int(status.st_mode & 0777) : -1;
    Error failure;
    if (!SafeFileWrite::create(destination, data, &failure, copy))
        return refuse(error,
                      SafeFileWrite::isOutOfSpace(failure) ? FileWriteOutOfSpaceError
                                                           : FileWriteUnknownError,
                      tr("The file \"%1\" cannot be copied into the Inbox: %2")
                          .arg(source.fileName(), failure.description()));
    return destination;
}

} // namespace platform
