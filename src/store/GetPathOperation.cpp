#include "store/GetPathOperation.h"

#include "components/dropbox/RouteError.h"
#include "components/dropbox/UserClient.h"
#include "components/textdiff/SafeMerge.h"
#include "platform/NotificationCenter.h"
#include "platform/SafeFileWrite.h"
#include "platform/StageTimes.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/Logger.h"
#include "shell/support/StringAdditions.h"
#include "shell/support/TextEncoder.h"
#include "store/PathController.h"
#include "store/ShadowMetadata.h"
#include "store/ShadowMetadataDatabase.h"
#include "store/SyncController.h"
#include "store/SyncFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

GetPathOperation::GetPathOperation(const QString &localPath, const dropbox::Metadata &serverEntry)
    : PathOperation(localPath, serverEntry) {
    Q_ASSERT_X(serverEntry.isFile(), "GetPathOperation",
               "a download needs the server's file entry");
}

GetPathOperation::~GetPathOperation() {
    removeTempDownloadPath();
}

void GetPathOperation::removeTempDownloadPath() {
    if (!m_tempDownloadPath.isEmpty()) {
        QFile::remove(m_tempDownloadPath);
        m_tempDownloadPath.clear();
    }
}

PathState GetPathOperation::errorPathState() const {
    // A placeholder that is still empty stays a placeholder: it is never taken for a local file.
    const QFileInfo info(localPath());
    if (m_fillsPlaceholder && info.isFile() && info.size() == 0) {
        return PathStateTemporaryPlaceholder;
    }
    return PathStateError;
}

GetPathOperation::MergeOutcome
GetPathOperation::mergedText(const QString &base, const QString &local, const QString &server) {
    if (local == server) {
        return {server, false};
    }
    if (base.isNull()) {
        // Nothing to merge against: the local text, when it has any, is kept in a copy.
        return {server, !local.isEmpty()};
    }
    if (local == base) {
        return {server, false};
    }
    const textdiff::MergeResult merged = textdiff::safeMerge(base, local, server);
    return {merged.text, !merged.clean};
}

void GetPathOperation::main() {
    removeTempDownloadPath();
    dropbox::UserClient *dropbox = clientToStart();
    if (dropbox == nullptr) {
        return;
    }
    const ShadowMetadata *record = shadowMetadata(false);
    m_fillsPlaceholder = record != nullptr && isPlaceholderState(record->pathState());
    updatePathActivity(PathActivityFetching);
    // Beside the file, so that it can take the file's place in one rename. Its extension is
    // never a synced type, so no pass takes it for a document.
    const QFileInfo target(localPath());
    if (!QDir().mkpath(target.path())) {
        finishWith(platform::Error::posix(EACCES, target.path()));
        return;
    }
    m_tempDownloadPath = platform::SafeFileWrite::temporaryPathFor(localPath());
    const QString path = serverPath();
    dropbox->download(path, m_tempDownloadPath, this,
                      [this](const dropbox::Reply<dropbox::DownloadResult> &reply) {
                          if (isStale()) {
                              finishWith();
                          } else if (reply.result && reply.result->metadata.isFile()) {
                              downloaded(reply.result->metadata);
                          } else if (reply.routeError &&
                                     reply.routeError->is(QStringLiteral("path/not_file"))) {
                              // A folder stands there now; the next pass sees the new kind.
                              m_filesMetaData.reset();
                              m_createShadowMetadataOnFinish = false;
                              finishWith();
                          } else if (reply.routeError) {
                              finishWith(routeFailure(*reply.routeError));
                          } else {
                              retryWithDBError(reply.requestError);
                          }
                      });
}

bool GetPathOperation::keepLocalInConflictCopy(platform::Error *error) {
    const QString conflictPath =
        FileManagerAdditions::conflictPathForPath(localPath(), true, error);
    if (conflictPath.isNull()) {
        return false;
    }
    // Copied, not read: a file of any size is kept whole.
    if (!platform::SafeFileWrite::createCopy(localPath(), conflictPath, error)) {
        return false;
    }
    pathController()->enqueuePathChangedNotification(conflictPath, CreatedPathsKey);
    // At once, before the file takes the server's text: an editor showing it tells its user.
    platform::NotificationCenter::defaultCenter().post(
        ConflictCopyMadeNotification, pathController(),
        {{PathKey, localPath()}, {ConflictPathKey, conflictPath}});
    requestCleanupPass();
    return true;
}

namespace {

QByteArray encodedLike(const QString &text, const QByteArray &serverBytes,
                       StringAdditions::TextEncoding serverEncoding, const QByteArray &localBytes,
                       StringAdditions::TextEncoding localEncoding) {
    for (const auto &[bytes, encoding] :
         {std::pair{&serverBytes, serverEncoding}, std::pair{&localBytes, localEncoding}}) {
        const QByteArray encoded =
            TextEncoder::encode(text, encoding, TextEncoder::hasUtf8ByteOrderMark(*bytes));
        if (!encoded.isNull()) {
            return encoded;
        }
    }
    return text.toUtf8();
}

} // namespace

std::optional<QByteArray> GetPathOperation::mergedBytes(
    const QByteArray &localBytes, const QByteArray &serverBytes, const QString &serverText,
    StringAdditions::TextEncoding serverEncoding, platform::Error *error) {
    const ShadowMetadata *record = shadowMetadata(false);
    const bool placeholder = record != nullptr && isPlaceholderState(record->pathState());
    const QString base = record != nullptr && !placeholder ? record->lastSyncText() : QString();
    StringAdditions::TextEncoding localEncoding = StringAdditions::TextEncoding::UTF8;
    const QString localText = StringAdditions::decodeText(localBytes, &localEncoding);
    MergeOutcome outcome;
    if (localBytes == serverBytes) {
        outcome = {serverText, false};
    } else if (localText.isNull() || serverText.isNull()) {
        // Not text on one side: nothing can be merged; the local bytes are kept whole.
        outcome = {serverText, !localBytes.isEmpty()};
    } else {
        outcome = mergedText(base, localText, serverText);
    }
    if (outcome.conflict && !keepLocalInConflictCopy(error)) {
        return std::nullopt;
    }
    if (!serverText.isNull() && outcome.text != serverText) {
        requestCleanupPass(); // the merged text goes up with the next pass
        return encodedLike(outcome.text, serverBytes, serverEncoding, localBytes, localEncoding);
    }
    return serverBytes;
}

void GetPathOperation::downloaded(const dropbox::Metadata &entry) {
    const platform::StageTimes::Scope timed("download: handled on the loop (all below)");
    // A body can take long to come: the folder may have been replaced by a link meanwhile, or the
    // Documents folder moved away.
    if (finishIfLocalRootNotSynced()) {
        return;
    }
    if (const platform::Error refused = containmentError()) {
        finishWith(refused);
        return;
    }
    m_filesMetaData = entry;
    const QString path = localPath();
    const QFileInfo info(path);
    const bool localExists = SyncFiles::entryExists(path);
    if (localExists && info.isDir() && !info.isSymLink()) {
        m_filesMetaData.reset();
        finishWith(platform::Error::posix(
            EISDIR,
            QCoreApplication::translate("GetPathOperation", "A folder stands where “%1” should go.")
                .arg(info.fileName())));
        return;
    }
    platform::Error error;
    if (SyncFiles::isSymbolicLink(path)) {
        // A link is never read, replaced or written through: the server's text goes beside it.
        const QString conflictPath = FileManagerAdditions::conflictPathForPath(path, true, &error);
        if (conflictPath.isNull() ||
            !SyncFiles::setModificationDate(m_tempDownloadPath, entry.serverModified, &error) ||
            !platform::SafeFileWrite::createFrom(m_tempDownloadPath, conflictPath, &error)) {
            finishWith(error);
            return;
        }
        m_tempDownloadPath.clear();
        pathController()->enqueuePathChangedNotification(conflictPath, CreatedPathsKey);
        requestCleanupPass();
        finishWith();
        return;
    }
    // Texts are read only up to the size that can be merged; larger files are moved whole.
    std::optional<QByteArray> serverBytes;
    if (QFileInfo(m_tempDownloadPath).size() <= SyncFiles::MaximumMergeSize) {
        serverBytes = SyncFiles::readFile(m_tempDownloadPath, &error);
        if (!serverBytes) {
            finishWith(error);
            return;
        }
    }
    StringAdditions::TextEncoding serverEncoding = StringAdditions::TextEncoding::UTF8;
    const QString serverText =
        serverBytes ? StringAdditions::decodeText(*serverBytes, &serverEncoding) : QString();

    // What the decision below rests on: the local file as read now. Whatever is written into it
    // later is seen when the download takes its place.
    std::optional<DownloadPlacement::CheckedFile> checked;
    if (localExists) {
        checked = DownloadPlacement::check(path, &error);
        if (!checked) {
            finishWith(error);
            return;
        }
    }
    QByteArray result;
    bool merged = false;
    if (checked && hasLocalChanges()) {
        if (serverBytes && checked->bytes) {
            const std::optional<QByteArray> bytes =
                mergedBytes(*checked->bytes, *serverBytes, serverText, serverEncoding, &error);
            if (!bytes) {
                finishWith(error);
                return;
            }
            merged = *bytes != *serverBytes;
            result = *bytes;
        } else if (!SyncFiles::haveSameContents(path, m_tempDownloadPath) &&
                   !keepLocalInConflictCopy(&error)) {
            finishWith(error);
            return;
        }
    }
    // The result is the temporary file: the download, or the merged text written over it (dated
    // now, so that the next pass sends it up).
    const bool prepared =
        merged ? platform::SafeFileWrite::replace(m_tempDownloadPath, result, &error)
               : SyncFiles::setModificationDate(m_tempDownloadPath, entry.serverModified, &error);
    if (!prepared) {
        finishWith(error);
        return;
    }
    DownloadPlacement placement(m_tempDownloadPath, path);
    const DownloadPlacement::Outcome outcome =
        placeDownload(placement, serverText, checked, &error);
    // From here the placement says what the temporary name holds.
    placement.discardDownload();
    m_tempDownloadPath.clear();
    if (!placement.conflictCopy().isEmpty()) {
        pathController()->enqueuePathChangedNotification(placement.conflictCopy(), CreatedPathsKey);
        requestCleanupPass();
    }
    if (outcome != DownloadPlacement::Outcome::Placed) {
        if (outcome == DownloadPlacement::Outcome::NotPlaced) {
            requestCleanupPass(); // merged again with what was written meanwhile
        }
        finishWith(error);
        return;
    }
    pathController()->enqueuePathChangedNotification(path, localExists ? ModifiedPathsKey
                                                                       : CreatedPathsKey);
    if (ShadowMetadata *record = shadowMetadata(true)) {
        // The base is what the server holds; a merged local text is a local change on top of it,
        // so the file's stamp is kept only when it holds the server's bytes, and it is read from
        // those bytes: a write made just after they took their place is a change.
        record->setLastSyncText(serverText);
        record->setLocalStamp(merged ? std::nullopt : placement.placedStamp());
    }
    finishWith();
}

bool GetPathOperation::hasLocalChanges() {
    const ShadowMetadata *record = shadowMetadata(false);
    if (record == nullptr) {
        return true;
    }
    if (isPlaceholderState(record->pathState())) {
        return QFileInfo(localPath()).size() > 0;
    }
    return !PathController::fileHoldsSyncedVersion(localPath(), record);
}

DownloadPlacement::Outcome
GetPathOperation::placeDownload(DownloadPlacement &placement, const QString &serverText,
                                const std::optional<DownloadPlacement::CheckedFile> &checked,
                                platform::Error *error) {
    if (!placement.open(error)) {
        return DownloadPlacement::Outcome::Failed;
    }
    if (!checked || (m_fillsPlaceholder && checked->stamp.size == 0)) {
        // A new file, or the empty placeholder of one: a crash that undid the move would lose
        // nothing, and the records reach the disk only after the sync flushed the disk (files and
        // moves), so none says "synced" for a file that is not there whole. No flush and no
        // journal of its own, then, which a first sync would pay for every file. A new file never
        // takes the place of one that appeared meanwhile.
        const platform::StageTimes::Scope timed("download: moved into place");
        return checked ? placement.replace(*checked, error) : placement.create(error);
    }
    PathController *controller = pathController();
    const dropbox::Metadata &entry = *m_filesMetaData;
    PendingDownloadRow pending;
    pending.localPath = localPath();
    pending.temporaryPath = m_tempDownloadPath;
    pending.lastSyncName = QFileInfo(localPath()).fileName();
    pending.lastSyncDate = entry.serverModified.toSecsSinceEpoch();
    pending.lastSyncHash = entry.contentHash;
    pending.clientMTime = entry.clientModified.toSecsSinceEpoch();
    pending.lastSyncText = serverText;
    pending.temporaryInode = qint64(placement.downloadInode());
    // The file reaches the disk, then the record it brings, and only then does it take its
    // place: a run killed at any moment leaves the file and its record in step.
    {
        const platform::StageTimes::Scope timed("download: file flushed to disk");
        if (!placement.flush(error)) {
            return DownloadPlacement::Outcome::Failed;
        }
    }
    {
        const platform::StageTimes::Scope timed("download: journal of the move saved");
        controller->beginPendingDownload(pending);
        syncController()->saveStateNow();
    }
    const platform::StageTimes::Scope timed("download: moved into place");
    const DownloadPlacement::Outcome outcome = placement.replace(*checked, error);
    controller->endPendingDownload(localPath());
    if (outcome != DownloadPlacement::Outcome::Placed) {
        syncController()->saveStateNow();
    }
    return outcome;
}
