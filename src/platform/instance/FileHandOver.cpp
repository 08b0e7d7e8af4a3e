#include "platform/instance/FileHandOver.h"

#include "platform/CocoaErrors.h"
#include "platform/RegularFile.h"
#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>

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
    Error unopened;
    RegularFile input = RegularFile::openForReading(source.absoluteFilePath(),
                                                    RegularFile::Links::Follow, &unopened);
    if (!input.isOpen())
        return refuse(error, FileReadUnknownError, unopened.description());
    const auto tooLarge = [&] {
        return refuse(error, FileTooLargeError,
                      tr("The file \"%1\" is too large to open (more than %2 MB).")
                          .arg(source.fileName())
                          .arg(MaximumFileSize / (1024 * 1024)));
    };
    if (input.size() > MaximumFileSize)
        return tooLarge();
    Error unread;
    const std::optional<QByteArray> data = input.read(MaximumFileSize + 1, &unread);
    if (!data)
        return refuse(error, FileReadUnknownError, unread.description());
    if (data->size() > MaximumFileSize)
        return tooLarge();

    const QString inbox = Sandbox::inboxPath();
    if (!Sandbox::ensureFolder(inbox, error))
        return {};
    const QString destination = freeInboxPath(inbox, source.fileName());
    if (destination.isEmpty())
        return refuse(error, FileWriteFileExistsError,
                      tr("The Inbox has no free name for \"%1\".").arg(source.fileName()));
    // A copy is no more open than the file it copies.
    SafeFileWrite::Options copy;
    copy.copiedMode = input.permissions();
    Error failure;
    if (!SafeFileWrite::create(destination, *data, &failure, copy))
        return refuse(error,
                      SafeFileWrite::isOutOfSpace(failure) ? FileWriteOutOfSpaceError
                                                           : FileWriteUnknownError,
                      tr("The file \"%1\" cannot be copied into the Inbox: %2")
                          .arg(source.fileName(), failure.description()));
    return destination;
}

} // namespace platform
