#include "folders/browser/Document.h"

#include "platform/CocoaErrors.h"
#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"
#include "shell/ApplicationViewController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThreadPool>

namespace {

// An extension from the settings that could lead the name out of the folder or hide it.
QString safeExtension(const QString &extension) {
    if (extension.isEmpty() || extension.contains(QLatin1Char('/')) ||
        extension.contains(QLatin1Char('\0')) || extension.startsWith(QLatin1Char('.')))
        return QStringLiteral("txt");
    return extension;
}

} // namespace

QString Document::yyyyMMddHHmmssFormatter(const QDateTime &dateTime) {
    return dateTime.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

std::optional<QByteArray> Document::contentsForType(const QString &typeName,
                                                    platform::Error *error) {
    Q_UNUSED(typeName);
    const QString name = QFileInfo(localPath()).fileName();
    if (!m_read && QFileInfo::exists(localPath())) {
        platform::Error::assign(
            error, platform::Error(platform::CocoaErrorDomain, platform::FileWriteNoPermissionError,
                                   tr("“%1” wasn’t saved because it couldn’t be read first, and "
                                      "saving would replace what it holds.")
                                       .arg(name)));
        return std::nullopt;
    }
    if (m_text.isNull())
        return QByteArray("");
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(m_text);
    if (encoder.hasError()) {
        platform::Error::assign(
            error, platform::Error(platform::CocoaErrorDomain,
                                   platform::FileWriteInapplicableStringEncodingError,
                                   tr("“%1” wasn’t saved because its text holds characters that "
                                      "can’t be stored as UTF-8.")
                                       .arg(name)));
        return std::nullopt;
    }
    return bytes;
}

bool Document::loadFromContents(const QByteArray &contents, const QString &typeName,
                                platform::Error *error) {
    Q_UNUSED(typeName);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(contents);
    if (decoder.hasError()) {
        platform::Error::assign(
            error, platform::Error(platform::CocoaErrorDomain,
                                   platform::FileReadInapplicableStringEncodingError,
                                   tr("The file “%1” couldn’t be opened because its text isn’t "
                                      "valid UTF-8. It was left unchanged.")
                                       .arg(QFileInfo(localPath()).fileName())));
        return false;
    }
    m_text = text.isNull() ? QString(QLatin1String("")) : text;
    m_read = true;
    return true;
}

void Document::removeUnplacedNewDocument(const QUrl &url) {
    if (!url.isLocalFile())
        return;
    const QFileInfo made(url.toLocalFile());
    const QString temporary = QFileInfo(platform::Sandbox::temporaryPath()).canonicalFilePath();
    // Only the empty file createDocumentWithCompletionBlock made in the temporary folder.
    if (made.isFile() && !made.isSymLink() && made.size() == 0 && !temporary.isEmpty() &&
        QFileInfo(made.path()).canonicalFilePath() == temporary)
        QFile::remove(made.filePath());
}

void Document::createDocumentWithCompletionBlock(std::function<void(Document *)> completion) {
    // Read on the main thread, where the settings live.
    const QString extension =
        safeExtension(shell::ApplicationViewController::defaultTextFileTypeA());
    const QString folder = platform::Sandbox::temporaryPath();
    QPointer<QCoreApplication> application(QCoreApplication::instance());
    QThreadPool::globalInstance()->start([extension, folder, completion, application]() {
        const QString name =
            yyyyMMddHHmmssFormatter(QDateTime::currentDateTime()) + QLatin1Char('.') + extension;
        const QString path = QDir(folder).filePath(name);
        // A failure shows later, when the file cannot be moved into place.
        platform::SafeFileWrite::replace(path, {});
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [path, completion]() {
                auto *document = new Document(QUrl::fromLocalFile(path));
                if (completion)
                    completion(document);
                else
                    delete document;
            },
            Qt::QueuedConnection);
    });
}
