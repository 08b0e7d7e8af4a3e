#include "store/PutPathOperation.h"

#include "components/dropbox/RouteError.h"
#include "components/dropbox/UserClient.h"
#include "platform/FileModes.h"
#include "platform/SafeFileWrite.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/Logger.h"
#include "shell/support/StringAdditions.h"
#include "store/PathController.h"
#include "store/ShadowMetadata.h"
#include "store/SyncController.h"
#include "store/SyncFiles.h"

#include <QFile>
#include <QFileInfo>

PutPathOperation::PutPathOperation(const QString &localPath, const QString &expectedRev)
    : PathOperation(localPath, std::nullopt)
    , m_expectedRev(expectedRev) {}

PutPathOperation::~PutPathOperation() {
    removeTempUploadPath();
}

void PutPathOperation::removeTempUploadPath() {
    if (!m_tempUploadPath.isEmpty()) {
        QFile::remove(m_tempUploadPath);
        m_tempUploadPath.clear();
    }
}

void PutPathOperation::main() {
    removeTempUploadPath();
    if (isStale() || isCancelled()) {
        finishWith();
        return;
    }
    if (finishIfUnreachable()) {
        return;
    }
    const QString path = serverPath();
    const QFileInfo info(localPath());
    if (!SyncFiles::entryExists(localPath())) {
        // Removed after the pass scheduled it: nothing to send.
        m_createShadowMetadataOnFinish = false;
        finishWith();
        return;
    }
    if (info.isSymLink()) {
        // Never sent: a link may lead anywhere outside Documents.
        finishWith(SyncFiles::linkNotSyncedError(localPath()));
    } else if (info.isDir()) {
        createFolder(path);
    } else {
        uploadFile(path);
    }
}

void PutPathOperation::createFolder(const QString &serverPath) {
    dropbox::UserClient *dropbox = client();
    if (dropbox == nullptr) {
        finishWith(unreachableError());
        return;
    }
    updatePathActivity(PathActivitySending);
    if (SyncController *sync = syncController())
        sync->announceSyncSpinnerView(true);
    dropbox->createFolder(
        serverPath, false, this,
        [this, serverPath](const dropbox::Reply<dropbox::Metadata> &reply) {
            if (isStale()) {
                finishWith();
            } else if (reply.result && reply.result->isFolder()) {
                m_filesMetaData = *reply.result;
                finishWith();
            } else if (reply.routeError &&
                       reply.routeError->is(QStringLiteral("path/conflict/folder"))) {
                // The folder is there already: record it as it stands.
                if (SyncController *sync = syncController())
                    sync->announceSyncSpinnerView(false);
                client()->getMetadata(
                    serverPath, this, [this](const dropbox::Reply<dropbox::Metadata> &existing) {
                        if (isStale()) {
                            finishWith();
                        } else if (existing.result && existing.result->isFolder()) {
                            m_filesMetaData = *existing.result;
                            finishWith();
                        } else if (existing.routeError) {
                            finishWith(routeFailure(*existing.routeError));
                        } else {
                            retryWithDBError(existing.requestError);
                        }
                    });
            } else if (reply.routeError) {
                finishWith(routeFailure(*reply.routeError));
            } else {
                retryWithDBError(reply.requestError);
            }
        });
}

void PutPathOperation::uploadFile(const QString &serverPath) {
    const ShadowMetadata *record = shadowMetadata(false);
    if (record != nullptr && isPlaceholderState(record->pathState()) &&
        QFileInfo(localPath()).size() == 0) {
        // An empty placeholder stands for the server's file; it never goes up in its place.
        m_createShadowMetadataOnFinish = false;
        finishWith();
        return;
    }
    dropbox::UserClient *dropbox = client();
    if (dropbox == nullptr) {
        finishWith(unreachableError());
        return;
    }
    platform::Error error;
    if (!takeSnapshot(&error)) {
        finishWith(error);
        return;
    }
    updatePathActivity(PathActivitySending);
    const dropbox::WriteMode mode = m_expectedRev.isEmpty()
                                        ? dropbox::WriteMode::add()
                                        : dropbox::WriteMode::update(m_expectedRev);
    dropbox->upload(serverPath, m_tempUploadPath, mode, this,
                    [this](const dropbox::Reply<dropbox::Metadata> &reply) {
                        if (isStale()) {
                            finishWith();
                        } else if (reply.result && reply.result->isFile()) {
                            uploaded(*reply.result);
                        } else if (reply.routeError &&
                                   reply.routeError->is(QStringLiteral("path/conflict/file"))) {
                            // The server file changed since the pass: it is merged first, by
                            // another pass, never overwritten here.
                            m_createShadowMetadataOnFinish = false;
                            requestCleanupPass();
                            finishWith();
                        } else if (reply.routeError) {
                            refused(*reply.routeError);
                        } else {
                            KELVORA_LOG(Logger::LevelWarn,
                                        QStringLiteral("Upload failed %1 %2")
                                            .arg(description(), reply.requestError.description()));
                            retryWithDBError(reply.requestError);
                        }
                    });
}

void PutPathOperation::refused(const dropbox::RouteError &error) {
    // A full Dropbox or too many writes may pass; any other refusal is the server's answer to
    // this version of the file, so it is not sent again until it changes.
    const bool passing = error.tags().contains(QStringLiteral("insufficient_space")) ||
                         error.tags().contains(QStringLiteral("too_many_write_operations"));
    if (ShadowMetadata *record = shadowMetadata(true); record != nullptr && !passing) {
        record->setRefusedUpload(m_snapshotStamp.modified);
    }
    finishWith(routeFailure(error));
}

bool PutPathOperation::takeSnapshot(platform::Error *error) {
    const std::optional<SyncFiles::FileStamp> stamp = SyncFiles::fileStamp(localPath());
    if (!stamp) {
        platform::Error::assign(error, platform::Error::posix(EIO, localPath()));
        return false;
    }
    m_snapshotStamp = *stamp;
    m_tempUploadPath = FileManagerAdditions::tempDirectoryUnusedPath();
    m_snapshotText.clear();
    m_snapshotIsText = false;
    // The snapshot lies outside the document's folder: no one but the user may read it, whatever
    // the document lets others do.
    platform::SafeFileWrite::Options own;
    own.permissions = platform::FileModes::privateMode(platform::FileModes::modeOf(localPath()));
    // The snapshot is read without following a link, should one have taken the file's place.
    if (QFileInfo(localPath()).size() > SyncFiles::MaximumMergeSize) {
        // Never merged, so no text is kept: the file is copied in pieces, never held in memory.
        return platform::SafeFileWrite::createCopy(localPath(), m_tempUploadPath, error, own);
    }
    const std::optional<QByteArray> bytes = SyncFiles::readFile(localPath(), error);
    if (!bytes || !platform::SafeFileWrite::create(m_tempUploadPath, *bytes, error, own)) {
        return false;
    }
    // Read as the download and the editor read it (a byte-order mark, else UTF-8, else
    // Windows-1252), so that a document in another encoding has a base to merge with too.
    m_snapshotText = StringAdditions::decodeText(*bytes);
    m_snapshotIsText = !m_snapshotText.isNull();
    return true;
}

void PutPathOperation::uploaded(const dropbox::Metadata &entry) {
    m_filesMetaData = entry;
    removeTempUploadPath();
    PathController *controller = pathController();
    // Still the snapshot's file: it takes the server's date, and its stamp from then on says
    // it holds the synced version. A file saved meanwhile keeps its own and goes up again.
    std::optional<SyncFiles::FileStamp> synced;
    if (SyncFiles::fileStamp(localPath()) == m_snapshotStamp &&
        SyncFiles::setModificationDate(localPath(), entry.serverModified)) {
        synced = SyncFiles::fileStamp(localPath());
        controller->enqueuePathChangedNotification(localPath(), ModifiedPathsKey);
    }
    if (ShadowMetadata *record = shadowMetadata(true)) {
        record->setLastSyncText(m_snapshotIsText ? m_snapshotText : QString());
        record->setLocalStamp(synced);
        record->setRefusedUpload(std::nullopt);
    }
    finishWith();
}
