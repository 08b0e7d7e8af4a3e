#include "shell/urls/URLFileWriting.h"

#include "platform/CocoaErrors.h"
#include "platform/RegularFile.h"
#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/SetAdditions.h"
#include "shell/support/StringAdditions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace shell {

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("URLFileWriting", text);
}

bool readsAs(const QByteArray &bytes, QStringConverter::Encoding encoding) {
    if (bytes.isEmpty())
        return true;
    if (encoding == QStringConverter::Utf8) {
        StringAdditions::TextEncoding used = StringAdditions::TextEncoding::UTF8;
        return !StringAdditions::decodeText(bytes, &used).isNull() &&
               used == StringAdditions::TextEncoding::UTF8;
    }
    QStringDecoder decoder(encoding);
    decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

bool URLFileWriting::fail(platform::Error *error, int code, const QString &description) {
    platform::Error::assign(error, platform::Error(platform::CocoaErrorDomain, code, description));
    return false;
}

bool URLFileWriting::append(const QString &text, const QString &path,
                            QStringConverter::Encoding encoding, platform::Error *error) {
    const QFileInfo info(path);
    const QString shown = info.fileName();
    if (!info.dir().exists())
        return fail(error, platform::FileNoSuchFileError,
                    tr("\"%1\" cannot be written: its folder \"%2\" does not exist.")
                        .arg(shown, info.dir().dirName()));
    QByteArray existing;
    if (info.exists() || info.isSymLink()) {
        platform::Error unread;
        platform::RegularFile file = platform::RegularFile::openForReading(
            path, platform::RegularFile::Links::Follow, &unread);
        if (!file.isOpen())
            return fail(error, platform::FileReadUnknownError, unread.description());
        const auto tooLarge = [&] {
            return fail(error, platform::FileTooLargeError,
                        tr("\"%1\" is too large to add text to.").arg(shown));
        };
        if (file.size() > StringAdditions::MaximumTextFileSize)
            return tooLarge();
        const std::optional<QByteArray> read =
            file.read(StringAdditions::MaximumTextFileSize + 1, &unread);
        if (!read)
            return fail(error, platform::FileReadUnknownError, unread.description());
        if (read->size() > StringAdditions::MaximumTextFileSize)
            return tooLarge();
        existing = *read;
        if (!readsAs(existing, encoding))
            return fail(error, platform::FileReadCorruptFileError,
                        tr("Text cannot be added to \"%1\": the file is not in the expected "
                           "encoding, and it was left unchanged.")
                            .arg(shown));
    }
    QStringEncoder encoder(encoding);
    const QByteArray added = encoder.encode(text);
    if (encoder.hasError())
        return fail(error, platform::FileWriteInapplicableStringEncodingError,
                    tr("The text cannot be written in the file's encoding."));
    return writeAtomically(existing + added, path, info.exists(), error);
}

QString URLFileWriting::getNextAvailableFileName(const QString &stem, const QString &suffix) {
    const QString dotSuffix = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    const auto taken = [](const QString &candidate) {
        return !FileManagerAdditions::pathTakingName(candidate).isNull();
    };
    // The stem gives way to the number where the name would be too long to make.
    const QFileInfo stemPath(stem);
    const QDir folder = stemPath.dir();
    const auto numbered = [&](const QString &number) {
        return folder.filePath(SetAdditions::nameFitting(stemPath.fileName(), number + dotSuffix));
    };
    QString candidate = stem + dotSuffix;
    if (!taken(candidate))
        return candidate;
    for (int number = 1; number <= LastNumberTried; ++number) {
        candidate = numbered(QStringLiteral("-%1").arg(number));
        if (!taken(candidate))
            return candidate;
    }
    return {};
}

bool URLFileWriting::writeAtomically(const QByteArray &data, const QString &path,
                                     bool replaceExisting, platform::Error *error, int sourceMode) {
    if (replaceExisting)
        return platform::SafeFileWrite::replace(path, data, error);
    platform::SafeFileWrite::Options copy;
    copy.copiedMode = sourceMode;
    return platform::SafeFileWrite::create(path, data, error, copy);
}

void URLFileWriting::removeInbox() {
    const QString inbox = platform::Sandbox::inboxPath();
    const QFileInfo info(inbox);
    if (info.isSymLink()) {
        QFile::remove(inbox);
        return;
    }
    if (info.isDir())
        QDir(inbox).removeRecursively();
}

} // namespace shell
