#include "editor/DocumentSession.h"

#include "components/textdiff/SafeMerge.h"
#include "editor/DocumentFiles.h"
#include "editor/DocumentStore.h"
#include "folders/browser/Document.h"
#include "platform/CocoaErrors.h"
#include "platform/FileModes.h"
#include "platform/RegularFile.h"
#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/Logger.h"
#include "shell/support/TextEncoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

#include <cerrno>
#include <utility>

namespace editor {

namespace {

// Why the document's file no longer takes its text, told beside where the text went: another
// program removed it, moved it away, or put a folder in its place.
platform::Error goneError(const QFileInfo &file) {
    const QString name = file.fileName();
    // Gone with the whole Documents folder: that is what the user has to put back.
    const QString documents = platform::Sandbox::documentsPath();
    if (!QFileInfo(documents).isDir() &&
        StringAdditions::isPathInsideFolder(QDir::cleanPath(file.absoluteFilePath()), documents))
        return platform::Sandbox::documentsFolderMissingError(documents);
    if (file.isDir())
        return platform::Error::posix(
            EISDIR,
            QCoreApplication::translate("DocumentSession", "A folder now stands where “%1” was.")
                .arg(name));
    return platform::Error::posix(
        ENOENT, QCoreApplication::translate("DocumentSession",
                                            "“%1” was deleted or moved by another program.")
                    .arg(name));
}

// The length of text in UTF-8, as a recovery copy writes it.
qint64 utf8Length(QStringView text) {
    qint64 length = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index].unicode();
        if (unit < 0x80) {
            length += 1;
        } else if (unit < 0x800) {
            length += 2;
        } else if (QChar::isHighSurrogate(unit) && index + 1 < text.size() &&
                   QChar::isLowSurrogate(text[index + 1].unicode())) {
            length += 4;
            ++index;
        } else {
            length += 3;
        }
    }
    return length;
}

} // namespace

DocumentSession::DocumentSession(const QString &path, EditedText *text, DocumentStore *store,
                                 Clock *clock, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_text(text)
    , m_store(store)
    , m_clock(clock ? clock : &Clock::system()) {}

DocumentSession::~DocumentSession() {
    cancelAutosave();
    if (m_outsideDocument && m_outsideDocument->isOpen())
        m_outsideDocument->close();
}

textdiff::MergeResult DocumentSession::mergedText(const QString &base, const QString &diskText,
                                                  const QString &viewText) {
    return textdiff::safeMerge(base, diskText, viewText);
}

// ---- Editing ----

void DocumentSession::textChanged() {
    if (m_unsettledRead) {
        // Changed by a road that did not settle the read first: what was read is the base, and
        // the change an edit of it.
        KELVORA_LOG(Logger::LevelWarn,
                    QStringLiteral("The text of %1 changed before its read settled").arg(m_path));
        takeReadAsBase(*std::exchange(m_unsettledRead, std::nullopt));
    }
    if (m_base.isEditedText(*m_text))
        return;
    m_hasUnsavedChanges = true;
    if (m_outside) {
        saveToCloud();
        return;
    }
    cancelAutosave();
    QPointer<DocumentSession> self(this);
    m_autosaveTimer = m_clock->startTimer(AutosaveDelayMs, [self] {
        if (!self)
            return;
        self->m_autosaveTimer = 0;
        self->pass();
    });
}

void DocumentSession::editingEnded() {
    if (m_outside)
        saveToCloud();
    else
        pass();
}

void DocumentSession::cancelAutosave() {
    if (m_autosaveTimer != 0) {
        m_clock->cancelTimer(m_autosaveTimer);
        m_autosaveTimer = 0;
    }
}

void DocumentSession::syncWithDisk() {
    if (m_outside)
        mergeOutsideDocument();
    else
        pass();
}

void DocumentSession::retryFailedSave() {
    if (m_hasUnsavedChanges && !m_closed && !m_outside)
        pass();
}

void DocumentSession::saveAsUtf8() {
    m_encoding = StringAdditions::TextEncoding::UTF8;
    m_byteOrderMark = false;
    m_encodingChosen = true;
    m_hasUnsavedChanges = true;
    pass();
}

// ---- The pass ----

DocumentSession::PassEnd DocumentSession::pass() {
    if (m_inPass)
        return PassEnd::Stopped;
    settleFirstRead();
    if (m_closed)
        return PassEnd::Stopped;
    const QScopedValueRollback<bool> inPass(m_inPass, true);
    followMoveByTheStore();

    const QFileInfo info(m_path);
    QString diskText;
    platform::Error readError;
    if (!info.exists() || info.isDir() || !readDisk(&diskText, &readError)) {
        // Unsaved edits are never dropped with the file: they go to a copy.
        if (m_hasUnsavedChanges) {
            const platform::Error why = m_lastSaveError ? m_lastSaveError
                                        : readError     ? readError
                                                        : goneError(info);
            return keepInRecoveryCopy(why) ? PassEnd::Done : PassEnd::CopyFailed;
        }
        m_closed = true;
        cancelAutosave();
        if (readError && QFileInfo::exists(m_path))
            Q_EMIT unreadable(readError);
        else
            Q_EMIT fileGone();
        return PassEnd::Stopped;
    }
    // What came from elsewhere: the file's text is not what this session last wrote or read.
    const bool tookIn = !isBase(diskText);
    if (!mergeDiskText(diskText))
        return PassEnd::Stopped;
    if (m_unsettledRead) {
        // Shown unsettled: nothing was edited, so nothing is saved before it settles.
        Q_EMIT wrote(diskText);
        Q_EMIT synced();
        Q_EMIT firstReadShown();
        return PassEnd::Done;
    }

    // The base is what the file now holds: the text written, or else the text read from it
    // (which the view holds too when nothing was unsaved).
    QString written;
    platform::Error failure;
    const bool attempted = m_hasUnsavedChanges;
    const bool saved = attempted && saveText(&written, &failure);
    m_base.set(saved ? written : diskText);
    keepRoomFor(attempted ? written : diskText);
    if (!saved && tookIn)
        Q_EMIT wrote(diskText);
    Q_EMIT synced();
    if (failure)
        return handleSaveFailure(failure) ? PassEnd::Done : PassEnd::CopyFailed;
    return PassEnd::Done;
}

void DocumentSession::followMoveByTheStore() {
    const QString movedTo = m_store ? m_store->movedPath(m_path) : QString();
    if (movedTo.isNull() || movedTo == m_path)
        return;
    m_path = movedTo;
    Q_EMIT moved(movedTo);
}

bool DocumentSession::readDisk(QString *diskText, platform::Error *failure) {
    StringAdditions::TextEncoding encoding = m_encoding;
    platform::Error error;
    const QString text = StringAdditions::myStringWithContentsOfFile(m_path, &encoding, &error);
    if (text.isNull()) {
        KELVORA_LOG(Logger::LevelError,
                    QStringLiteral("Failed to load path %1 %2").arg(m_path, error.description()));
        platform::Error::assign(failure, error);
        return false;
    }
    if (!m_encodingChosen) {
        m_encoding = encoding;
        platform::RegularFile file =
            platform::RegularFile::openForReading(m_path, platform::RegularFile::Links::Follow);
        const std::optional<QByteArray> start = file.isOpen() ? file.read(3) : std::nullopt;
        m_byteOrderMark = start && TextEncoder::hasUtf8ByteOrderMark(*start);
    }
    // A link put in the document's place has no mode that says who may read the text: the mode
    // the document had stays, for the copies of its text.
    if (!QFileInfo(m_path).isSymLink())
        m_fileMode = platform::FileModes::modeOf(m_path);
    *diskText = text;
    return true;
}

bool DocumentSession::isBase(const QString &text) const {
    return m_base.isSet() ? m_base.equals(text) : text.isEmpty();
}

textdiff::MergeResult DocumentSession::mergeFromBase(const QString &changed,
                                                     const QString &viewText) const {
    if (!m_base.isSet())
        return mergedText(QString(), changed, viewText);
    if (const std::optional<QString> base = m_base.read())
        return mergedText(*base, changed, viewText);
    // Without the base nothing tells whose change is whose: unless both texts agree, each is
    // kept whole, the view's text where it goes on and the other where it stands.
    return {viewText, changed == viewText};
}

QString DocumentSession::conflictCopyPath(const QString &syncCopy, platform::Error *error) const {
    const QFileInfo copy(syncCopy);
    if (!syncCopy.isEmpty() && copy.isFile() && !copy.isSymLink()) {
        StringAdditions::TextEncoding encoding = StringAdditions::TextEncoding::UTF8;
        const QString kept = StringAdditions::myStringWithContentsOfFile(syncCopy, &encoding);
        // The words it holds are in the text already: the text goes on there.
        if (!kept.isNull() && isBase(kept))
            return syncCopy;
    }
    return FileManagerAdditions::conflictPathForPath(m_path, true, error);
}

bool DocumentSession::mergeDiskText(const QString &diskText) {
    if (isBase(diskText))
        return true;
    if (!m_base.isSet() && m_text->textLength() == 0) {
        const QString syncCopy = std::exchange(m_syncCopy, QString());
        showFirstRead(diskText);
        if (m_closed)
            return false;
        if (!syncCopy.isEmpty())
            Q_EMIT otherVersionTakenIn(m_path, syncCopy);
        return true;
    }
    const QString viewText = m_text->text();
    const textdiff::MergeResult merged = mergeFromBase(diskText, viewText);
    // Told once, by this pass: as a conflict of the text, or as the other version taken in.
    const QString syncCopy = std::exchange(m_syncCopy, QString());
    QString conflictPath;
    if (!merged.clean) {
        platform::Error error;
        conflictPath = conflictCopyPath(syncCopy, &error);
        if (conflictPath.isNull()) {
            m_syncCopy = syncCopy;
            // Nothing has changed, so the next pass merges the same changes once.
            KELVORA_LOG(Logger::LevelError, QStringLiteral("Failed to create conflict path %1 %2")
                                                .arg(m_path, error.description()));
            reportFailure(error);
            return false;
        }
    }
    if (viewText != merged.text) {
        replaceText(viewText, merged.text);
        if (diskText != merged.text || !m_text->textEquals(merged.text))
            m_hasUnsavedChanges = true;
    }
    if (!merged.clean) {
        const QString original = std::exchange(m_path, conflictPath);
        // The merged text belongs in the copy, which does not hold it yet.
        m_hasUnsavedChanges = true;
        Q_EMIT moved(conflictPath);
        Q_EMIT conflicted(original, conflictPath);
    } else if (!syncCopy.isEmpty()) {
        Q_EMIT otherVersionTakenIn(m_path, syncCopy);
    }
    return true;
}

void DocumentSession::showFirstRead(const QString &diskText) {
    replaceText(QString(), diskText);
    m_unsettledRead = diskText;
    if (diskText.size() < LongText || !m_text->settlesLongReadsLater())
        settleFirstRead();
}

void DocumentSession::settleFirstRead() {
    if (!m_unsettledRead)
        return;
    const QString read = *std::exchange(m_unsettledRead, std::nullopt);
    if (m_text->textEquals(read)) {
        takeReadAsBase(read);
        return;
    }
    // Saving what the text edited holds would change the file: it is left as it is.
    m_closed = true;
    cancelAutosave();
    const platform::Error error(
        platform::CocoaErrorDomain, platform::FileReadUnknownError,
        tr("The file “%1” couldn’t be opened because its text could not be shown exactly as it "
           "is.")
            .arg(QFileInfo(m_path).fileName()));
    KELVORA_LOG(Logger::LevelError,
                QStringLiteral("The editor does not hold the text read from %1").arg(m_path));
    Q_EMIT unreadable(error);
}

void DocumentSession::takeReadAsBase(const QString &read) {
    m_base.set(read);
    keepRoomFor(read);
}

void DocumentSession::replaceText(const QString &oldText, const QString &newText) {
    // A first load has no history worth keeping; a merge keeps the user's own.
    m_text->replaceText(oldText, newText, m_base.isSet());
}

bool DocumentSession::saveText(QString *writtenText, platform::Error *error) {
    *writtenText = m_text->text();
    const QByteArray bytes = TextEncoder::encode(*writtenText, m_encoding, m_byteOrderMark, error);
    bool created = false;
    if (bytes.isNull() || !DocumentFiles::writeInPlace(m_path, bytes, &created, error, m_fileMode))
        return false;
    cancelAutosave();
    m_hasUnsavedChanges = false;
    m_lastSaveError = platform::Error();
    reportSaved(m_path, created);
    Q_EMIT wrote(*writtenText);
    return true;
}

void DocumentSession::setPath(const QString &path) {
    if (path != m_path)
        m_syncCopy.clear();
    m_path = path;
}

void DocumentSession::followInto(const QString &copy) {
    setPath(copy);
    Q_EMIT moved(copy);
}

void DocumentSession::fileKeptInSyncCopy(const QString &copy) {
    if (!m_closed && !m_outside)
        m_syncCopy = copy;
}

void DocumentSession::fileWrittenElsewhere(const QString &text) {
    settleFirstRead();
    if (m_closed || m_outside)
        return;
    m_syncCopy.clear();
    m_base.set(text);
    if (m_text->textEquals(text)) {
        m_hasUnsavedChanges = false;
        cancelAutosave();
    }
}

bool DocumentSession::handleSaveFailure(const platform::Error &error) {
    m_lastSaveError = error;
    // Saving again cannot help a document that cannot be changed: its text goes to a copy now,
    // and the user goes on there.
    if (DocumentFiles::cannotBeChangedInPlace(error))
        return keepInRecoveryCopy(error);
    const bool narrowEncoding = error.domain() == TextEncoder::TextEncoderErrorDomain &&
                                error.code() == TextEncoder::UnrepresentableCharacter &&
                                m_encoding != StringAdditions::TextEncoding::UTF8;
    if (m_leaving)
        return true;
    if (narrowEncoding) {
        Q_EMIT encodingTooNarrow(error);
        return true;
    }
    Q_EMIT saveFailed(error);
    return true;
}

void DocumentSession::reportFailure(const platform::Error &error) {
    m_lastSaveError = error;
    if (!m_leaving)
        Q_EMIT saveFailed(error);
}

void DocumentSession::keepRoomFor(const QString &text) {
    m_recoveryRoom.keepRoomFor(m_path, utf8Length(text));
}

void DocumentSession::reportSaved(const QString &path, bool created) {
    if (!m_store)
        return;
    m_store->enqueuePathChangedNotification(path, created ? CreatedPathsKey : ModifiedPathsKey);
    if (m_store->syncAutomatically() && (!m_text || m_text->savesMayAskForSync()))
        m_store->enqueueFolderSyncPathOperationRequest(QFileInfo(path).absolutePath());
}

// ---- Keeping the text ----

bool DocumentSession::keepTextBeforeLeaving() {
    if (m_leaving)
        return true;
    const QScopedValueRollback<bool> leaving(m_leaving, true);
    if (m_outside)
        return keepOutsideTextBeforeLeaving();
    if (!m_hasUnsavedChanges || m_closed)
        return true;
    if (pass() == PassEnd::CopyFailed)
        return false;
    // Within a pass, that pass keeps the text.
    if (!m_hasUnsavedChanges || m_inPass)
        return true;
    return keepInRecoveryCopy(m_lastSaveError);
}

bool DocumentSession::keepInRecoveryCopy(const platform::Error &reason) {
    const QString originalPath = m_path;
    const QString text = m_text->text();
    platform::Error error;
    const QString copyPath =
        DocumentFiles::writeRecoveryCopy(originalPath, text, &error, m_fileMode, &m_recoveryRoom);
    if (copyPath.isNull()) {
        KELVORA_LOG(Logger::LevelError, QStringLiteral("Could not keep the unsaved text of %1: %2")
                                            .arg(originalPath, error.description()));
        m_lastSaveError = error;
        Q_EMIT notKept(originalPath, error);
        return false;
    }
    // The session carries on with the copy, which holds exactly the text shown.
    m_path = copyPath;
    m_encoding = StringAdditions::TextEncoding::UTF8;
    m_byteOrderMark = false;
    m_encodingChosen = false;
    cancelAutosave();
    m_hasUnsavedChanges = false;
    m_lastSaveError = platform::Error();
    m_base.set(text);
    Q_EMIT moved(copyPath);
    Q_EMIT synced();
    reportSaved(copyPath, true);
    KELVORA_LOG(Logger::LevelWarn,
                QStringLiteral("The text of %1 could not be saved there; it is kept in %2")
                    .arg(originalPath, copyPath));
    Q_EMIT keptInRecoveryCopy(originalPath, copyPath, reason);
    return true;
}

void DocumentSession::withSavedFile(
    std::function<void(const QString &file, const platform::Error &error)> then) {
    if (m_closed) {
        then(QString(), platform::Error());
        return;
    }
    if (!m_outside) {
        followMoveByTheStore();
        // A failed save has told the user already.
        if (m_hasUnsavedChanges)
            pass();
        const bool onDisk = !m_hasUnsavedChanges && !m_closed && QFileInfo(m_path).isFile();
        then(onDisk ? m_path : QString(), platform::Error());
        return;
    }
    // An outside document saves itself: hand it the text and wait for the write.
    if (!m_outsideDocument) {
        then(QString(), platform::Error());
        return;
    }
    saveToCloud();
    QPointer<DocumentSession> self(this);
    m_outsideDocument->save([self, then](bool saved) {
        if (!self || !self->m_outsideDocument)
            return;
        if (!saved)
            then(QString(), self->m_outsideDocument->lastError());
        else
            then(self->m_outsideDocument->localPath(), platform::Error());
    });
}

// ---- The outside document's road ----

void DocumentSession::setOutsideDocument(Document *document) {
    if (m_outsideDocument == document)
        return;
    if (m_outsideDocument) {
        m_outsideDocument->close();
        m_outsideDocument->deleteLater();
    }
    m_outsideDocument = document;
    m_outsideDocumentRead = false;
    if (!document)
        return;
    document->setParent(this);
    // A change made elsewhere is merged into the text before the document saves again.
    connect(document, &platform::Document::presentedItemDidChange, this,
            &DocumentSession::syncWithDisk);
}

void DocumentSession::saveToCloud() {
    if (!m_outsideDocument || !m_outsideDocumentRead)
        return;
    const QString text = m_text->text();
    const QString before = m_outsideDocument->text();
    m_outsideDocument->setText(text);
    if (before != text || before.isNull())
        m_outsideDocument->updateChangeCount(platform::Document::ChangeKind::Done);
}

void DocumentSession::mergeOutsideDocument(std::function<void(bool)> then) {
    if (!m_outsideDocument) {
        if (then)
            then(false);
        return;
    }
    QPointer<DocumentSession> self(this);
    m_outsideDocument->open([self, then](bool opened) {
        if (!self)
            return;
        if (opened) {
            self->takeOutsideDocumentText();
        } else {
            qWarning("Handle the Errroooorrr");
            // Nothing of the file is shown, and nothing typed could be stored in it.
            if (!self->m_outsideDocumentRead)
                Q_EMIT self->outsideDocumentUnreadable(self->m_outsideDocument->lastError());
        }
        if (then)
            then(opened);
    });
}

void DocumentSession::takeOutsideDocumentText() {
    m_outsideDocumentRead = true;
    Q_EMIT outsideDocumentRead();
    const QString contents = m_outsideDocument->text();
    if (!isBase(contents)) {
        const QString viewText = m_text->text();
        const textdiff::MergeResult result = mergeFromBase(contents, viewText);
        if (!result.clean)
            keepOutsideVersion(contents);
        if (viewText != result.text)
            replaceText(viewText, result.text);
        if (contents != result.text || !m_text->textEquals(result.text)) {
            m_hasUnsavedChanges = true;
            m_outsideDocument->setText(m_text->text());
        }
    }
    if (m_hasUnsavedChanges)
        m_outsideDocument->updateChangeCount(platform::Document::ChangeKind::Done);
    const QString text = m_text->text();
    m_base.set(text);
    keepRoomFor(text);
}

void DocumentSession::keepOutsideVersion(const QString &contents) {
    // The edits made here and elsewhere do not meet cleanly: the view keeps the user's text and
    // the other version goes to a copy beside the document, so neither is lost.
    platform::Error error;
    const QString localPath = m_outsideDocument->localPath();
    const QString copyPath = FileManagerAdditions::conflictPathForPath(localPath, true, &error);
    platform::SafeFileWrite::Options copy;
    copy.copiedMode = platform::FileModes::modeOf(localPath);
    if (!copyPath.isNull() &&
        platform::SafeFileWrite::create(copyPath, contents.toUtf8(), &error, copy))
        return;
    KELVORA_LOG(
        Logger::LevelError,
        QStringLiteral("Failed to create conflict path %1 %2").arg(localPath, error.description()));
    Q_EMIT saveFailed(error);
}

bool DocumentSession::keepOutsideTextBeforeLeaving() {
    if (!m_outsideDocument || !m_outsideDocumentRead)
        return true;
    saveToCloud();
    m_outsideDocument->save();
    const QString text = m_text->text();
    if (!m_outsideDocument->hasUnsavedChanges() || m_recoveredOutsideText == text)
        return true;
    const QString localPath = m_outsideDocument->localPath();
    platform::Error error;
    const QString copyPath =
        DocumentFiles::writeRecoveryCopy(localPath, text, &error, -1, &m_recoveryRoom);
    if (copyPath.isNull()) {
        KELVORA_LOG(Logger::LevelError, QStringLiteral("Could not keep the unsaved text of %1: %2")
                                            .arg(localPath, error.description()));
        Q_EMIT notKept(localPath, error);
        return false;
    }
    m_recoveredOutsideText = text;
    KELVORA_LOG(Logger::LevelWarn,
                QStringLiteral("The text of %1 could not be saved there; it is kept in %2")
                    .arg(localPath, copyPath));
    Q_EMIT keptInRecoveryCopy(localPath, copyPath, m_outsideDocument->lastError());
    return true;
}

void DocumentSession::closeOutsideDocument(std::function<void(bool)> closed) {
    if (!closed)
        closed = [](bool) {};
    if (!m_outsideDocument || !m_outsideDocumentRead) {
        // Never read: there is nothing of the user's to store in it.
        if (m_outsideDocument)
            m_outsideDocument->close();
        closed(true);
        return;
    }
    QPointer<DocumentSession> self(this);
    // Changes made elsewhere are taken in first, so the save does not undo them.
    mergeOutsideDocument([self, closed](bool) {
        if (!self || !self->m_outsideDocument)
            return;
        Document *document = self->m_outsideDocument;
        document->setText(self->m_text->text());
        document->updateChangeCount(platform::Document::ChangeKind::Done);
        document->close([self, closed](bool saved) {
            if (!self)
                return;
            if (!saved && self->m_outsideDocument)
                Q_EMIT self->saveFailed(self->m_outsideDocument->lastError());
            closed(saved);
        });
    });
}

} // namespace editor
