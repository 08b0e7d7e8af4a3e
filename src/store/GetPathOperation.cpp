#include "store/GetPathOperation.h"

#include "components/dropbox/RouteError.h"
#include "components/dropbox/UserClient.h"
#include "components/textdiff/SafeMerge.h"
#include "platform/SafeFileWrite.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/Logger.h"
#include "shell/support/StringAdditions.h"
#include "store/PathController.h"
#include "store/ShadowMetadata.h"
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
    if (isStale() || isCancelled()) {
        finishWith();
        return;
    }
    if (finishIfUnreachable()) {
        return;
    }
    dropbox::UserClient *dropbox = client();
    if (dropbox == nullptr) {
        finishWith(unreachableError());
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

bool GetPathOperation::writeConflictCopy(const QByteArray &bytes, platform::Error *error) {
    const QString conflictPath =
        FileManagerAdditions::conflictPathForPath(localPath(), true, error);
    if (conflictPath.isNull() || !platform::SafeFileWrite::create(conflictPath, bytes, error)) {
        return false;
    }
    pathController()->enqueuePathChangedNotification(conflictPath, CreatedPathsKey);
    return true;
}

void GetPathOperation::downloaded(const dropbox::Metadata &entry) {
    m_filesMetaData = entry;
    platform::Error error;
    const std::optional<QByteArray> serverBytes = SyncFiles::readFile(m_tempDownloadPath, &error);
    if (!serverBytes) {
        finishWith(error);
        return;
    }
    const QString serverText = StringAdditions::decodeText(*serverBytes);
    PathController *controller = pathController();
    const QString path = localPath();
    const QFileInfo info(path);
    const bool localExists = SyncFiles::entryExists(path);

    if (SyncFiles::isSymbolicLink(path)) {
        // A link is never read, replaced or written through: the server's text goes beside it.
        if (!writeConflictCopy(*serverBytes, &error)) {
            finishWith(error);
            return;
        }
        requestCleanupPass();
        finishWith();
        return;
    }
    QByteArray result = *serverBytes;
    QDateTime resultDate = entry.serverModified;
    if (localExists) {
        if (info.isDir()) {
            m_filesMetaData.reset();
            finishWith(platform::Error::posix(
                EISDIR, QCoreApplication::translate("GetPathOperation",
                                                    "A folder stands where “%1” should go.")
                            .arg(info.fileName())));
            return;
        }
        const std::optional<QByteArray> localBytes = SyncFiles::readFile(path, &error);
        if (!localBytes) {
            finishWith(error);
            return;
        }
        const ShadowMetadata *record = shadowMetadata(false);
        const bool placeholder = record != nullptr && isPlaceholderState(record->pathState());
        QString base = record != nullptr && !placeholder ? record->lastSyncText() : QString();
        const QString localText = StringAdditions::decodeText(*localBytes);
        MergeOutcome outcome;
        if (*localBytes == *serverBytes) {
            outcome = {serverText, false};
        } else if (localText.isNull() || serverText.isNull()) {
            // Not text on one side: nothing can be merged; the local bytes are kept whole.
            outcome = {serverText, !localBytes->isEmpty()};
        } else {
            outcome = mergedText(base, localText, serverText);
        }
        if (outcome.conflict) {
            if (!writeConflictCopy(*localBytes, &error)) {
                finishWith(error);
                return;
            }
            requestCleanupPass();
        }
        if (!serverText.isNull() && outcome.text != serverText) {
            result = outcome.text.toUtf8();
            resultDate = {}; // the write time: the next pass uploads the merged text
            requestCleanupPass();
        }
    }
    if (result == *serverBytes) {
        // The download itself takes the file's place.
        if (!SyncFiles::setModificationDate(m_tempDownloadPath, resultDate, &error) ||
            !platform::SafeFileWrite::replaceWith(m_tempDownloadPath, path, &error)) {
            finishWith(error);
            return;
        }
        m_tempDownloadPath.clear();
    } else if (!platform::SafeFileWrite::replace(path, result, &error, {resultDate})) {
        finishWith(error);
        return;
    }
    removeTempDownloadPath();
    controller->enqueuePathChangedNotification(path,
                                               localExists ? ModifiedPathsKey : CreatedPathsKey);
    if (ShadowMetadata *record = shadowMetadata(true)) {
        // The base is what the server holds; a merged local text is a local change on top of it.
        record->setLastSyncText(serverText);
    }
    finishWith();
}
