#include "platform/ui/documents/Document.h"

#include "platform/CocoaErrors.h"
#include "platform/RegularFile.h"
#include "platform/SafeFileWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMimeDatabase>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <optional>

namespace platform {

namespace {

Error fileError(int code, const QString &description) {
    return Error(CocoaErrorDomain, code, description);
}

} // namespace

Document::Document(const QUrl &fileURL, QObject *parent)
    : QObject(parent)
    , m_fileURL(fileURL)
    , m_autosaveTimer(new QTimer(this)) {
    m_autosaveTimer->setSingleShot(true);
    connect(m_autosaveTimer, &QTimer::timeout, this, [this]() { save(); });
}

Document::~Document() = default;

QString Document::fileType() const {
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(localPath(), QMimeDatabase::MatchExtension);
    if (type.inherits(QStringLiteral("text/plain")))
        return QStringLiteral("public.plain-text");
    return type.name();
}

Document::FileStamp Document::currentStamp() const {
    const QFileInfo info(localPath());
    if (!info.exists())
        return {};
    return {true, info.lastModified(), info.size()};
}

void Document::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void Document::finish(Completion completion, bool success) {
    if (!completion)
        return;
    QTimer::singleShot(0, this,
                       [completion = std::move(completion), success]() { completion(success); });
}

bool Document::readFile(Error *error) {
    const QString path = localPath();
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!m_fileURL.isLocalFile() || path.isEmpty()) {
        Error::assign(error, fileError(FileReadUnsupportedSchemeError,
                                       tr("The document’s address is not a local file.")));
        return false;
    }
    if (!info.exists()) {
        Error::assign(error, fileError(FileReadNoSuchFileError,
                                       tr("The file “%1” couldn’t be opened because there is no "
                                          "such file.")
                                           .arg(name)));
        return false;
    }
    Error unread;
    RegularFile file = RegularFile::openForReading(path, RegularFile::Links::Follow, &unread);
    if (!file.isOpen()) {
        const bool denied = unread.userInfo().value(QStringLiteral("errno")).toInt() == EACCES;
        Error::assign(error, fileError(denied ? FileReadNoPermissionError : FileReadUnknownError,
                                       unread.description()));
        return false;
    }
    const auto tooLarge = [&] {
        Error::assign(error, Error::posix(EFBIG, tr("The file “%1” couldn’t be opened because "
                                                    "it is too large.")
                                                     .arg(name)));
        return false;
    };
    if (file.size() > MaximumFileSize)
        return tooLarge();
    const FileStamp stamp = currentStamp();
    const std::optional<QByteArray> contents = file.read(MaximumFileSize + 1, &unread);
    if (!contents) {
        Error::assign(error, fileError(FileReadUnknownError, unread.description()));
        return false;
    }
    if (contents->size() > MaximumFileSize)
        return tooLarge();
    if (!loadFromContents(*contents, fileType(), error))
        return false;
    m_stamp = stamp;
    m_changeCount = 0;
    return true;
}

QString Document::writablePath() const {
    const QFileInfo info(localPath());
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty())
            return target;
    }
    return info.absoluteFilePath();
}

bool Document::writeFile(Error *error) {
    const QString name = QFileInfo(localPath()).fileName();
    if (currentStamp() != m_stamp && currentStamp().exists) {
        Error::assign(error, fileError(FileWriteUnknownError,
                                       tr("The file “%1” was changed by another "
                                          "application. Its changes are taken in first.")
                                           .arg(name)));
        QTimer::singleShot(0, this, [this]() { Q_EMIT presentedItemDidChange(); });
        return false;
    }
    const std::optional<QByteArray> contents = contentsForType(fileType(), error);
    if (!contents)
        return false;
    Error failure;
    if (!SafeFileWrite::replace(writablePath(), *contents, &failure)) {
        Error::assign(
            error,
            fileError(
                SafeFileWrite::isOutOfSpace(failure) ? FileWriteOutOfSpaceError
                                                     : FileWriteNoPermissionError,
                tr("The file “%1” couldn’t be saved (%2).").arg(name, failure.description())));
        return false;
    }
    m_stamp = currentStamp();
    return true;
}

void Document::watchFile() {
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this,
                [this]() { fileChangedOnDisk(); });
    }
    const QString path = localPath();
    if (!m_watcher->files().contains(path) && QFileInfo::exists(path))
        m_watcher->addPath(path);
}

void Document::fileChangedOnDisk() {
    // A replaced file is a new inode: watch it again.
    watchFile();
    if (isOpen() && currentStamp() != m_stamp)
        Q_EMIT presentedItemDidChange();
}

void Document::open(Completion completion) {
    if (isOpen() && currentStamp() == m_stamp) {
        finish(std::move(completion), true);
        return;
    }
    Error error;
    const bool read = readFile(&error);
    m_lastError = read ? Error() : error;
    if (read) {
        setState(State::Normal);
        watchFile();
    }
    finish(std::move(completion), read);
}

void Document::updateChangeCount(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::Done:
    case ChangeKind::Redone:
        ++m_changeCount;
        break;
    case ChangeKind::Undone:
        --m_changeCount;
        break;
    case ChangeKind::Cleared:
        m_changeCount = 0;
        break;
    }
    if (hasUnsavedChanges() && isOpen())
        scheduleAutosave();
    else
        m_autosaveTimer->stop();
}

void Document::scheduleAutosave() {
    m_autosaveTimer->start(m_autosaveDelay);
}

void Document::save(Completion completion) {
    m_autosaveTimer->stop();
    if (!hasUnsavedChanges()) {
        finish(std::move(completion), true);
        return;
    }
    Error error;
    const bool written = writeFile(&error);
    if (written) {
        m_changeCount = 0;
        m_lastError = Error();
        if (m_state == State::SavingError)
            setState(State::Normal);
    } else {
        m_lastError = error;
        if (isOpen())
            setState(State::SavingError);
    }
    finish(std::move(completion), written);
}

void Document::close(Completion completion) {
    const bool saved = !hasUnsavedChanges() || [this]() {
        save();
        return !hasUnsavedChanges();
    }();
    m_autosaveTimer->stop();
    if (m_watcher)
        m_watcher->removePaths(m_watcher->files());
    setState(State::Closed);
    finish(std::move(completion), saved);
}

} // namespace platform
