#pragma once

#include "components/dropbox/Metadata.h"
#include "platform/Error.h"
#include "platform/Operation.h"
#include "store/PathState.h"
#include "store/SyncController.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace dropbox {
class RouteError;
class UserClient;
} // namespace dropbox

class FolderSyncPathOperation;
class PathController;
class ShadowMetadata;

// Domain and code of the error of a path that is not strictly inside the local root.
inline const QString PathValidationErrorDomain = QStringLiteral("DeletePathOperation");

// The common base of the sync operations. One operation works on one local path, on the main
// thread; it waits for replies of the Dropbox client, for retry timers and for the reading of
// large local files on a worker thread without holding the main thread. When it ends it writes its
// outcome into the path's shadow record (the server entry with the success state, or the error with
// PathStateError) and saves the store. A cancelled operation, or one from before an unlink, leaves
// every record and file alone.
class PathOperation : public platform::Operation {
    Q_OBJECT

public:
    PathOperation(const QString &localPath, std::optional<dropbox::Metadata> serverMetadata);
    ~PathOperation() override;

    const QString &localPath() const { return m_localPath; }
    const std::optional<dropbox::Metadata> &filesMetaData() const { return m_filesMetaData; }
    // How the server is addressed: as the folder's listing gave the item, when the pass that
    // scheduled the operation said so; else as the path controller derives it from the records.
    void setServerPath(const QString &path) { m_serverPath = path; }
    QString serverPath() const;

    // Sets the controller; the path is validated then and an invalid path clears it again.
    void setSyncController(SyncController *controller);
    SyncController *syncController() const { return m_syncController; }
    virtual void setFolderSyncPathOperation(FolderSyncPathOperation *parent);
    virtual FolderSyncPathOperation *folderSyncPathOperation() const;

    void start() override;
    void cancel() override;
    QString description() const;

    // Retry delays: 0.5, 1.0 and 1.5 s (a server that asks for a longer wait gets it, up to a
    // bound).
    static constexpr int RetryCount = 3;
    static constexpr int RetryStepMs = 500;
    static constexpr int MaximumRetryAfterMs = 10000;

protected:
    void main() override = 0;
    bool isAsynchronous() const override { return true; }

    virtual bool validateLocalPath();
    // Why the operation may not touch its path: its folder is not really inside the local root,
    // or is reached through a symbolic link. Checked as the operation starts, and again before
    // it writes what the server sent (the folder may have changed while it waited).
    virtual platform::Error containmentError() const;
    // Ends the operation (once): the record update unless cancelled or stale, activity idle, the
    // parent told.
    virtual void finishWith(const platform::Error &error = {});
    // A failed reply: tries main() again after the next delay, or, with no retries left or a
    // download the client refused, ends with requestError (nothing: without error).
    void retryWithDBError(const platform::Error &requestError);
    // Ends the operation with the unreachable error when the service cannot be reached.
    bool finishIfUnreachable();
    // The client for the first request of a run of main(); nullptr when the operation has ended
    // instead: quietly when stale or cancelled, with the unreachable error when the service
    // cannot be reached or no account is linked.
    dropbox::UserClient *clientToStart();
    // Ends the operation, touching no record, file or server item, when the Documents folder is
    // not the one the records were made in (SyncController::localRootMaySync()); true then.
    // Checked before each run of main() and before a pass decides or a download is placed.
    bool finishIfLocalRootNotSynced();
    // True when the controller is gone or an unlink happened since the operation was scheduled:
    // the caller ends the operation at once (finishWith()), touching nothing.
    bool isStale() const;

    PathController *pathController() const;
    dropbox::UserClient *client() const;
    void setLocalPath(const QString &path) { m_localPath = path; }
    ShadowMetadata *shadowMetadata(bool create);
    void updatePathActivity(PathActivity activity);
    // Removes what is unchanged of the local path (the files whose content must be read for that
    // are read on a worker thread first), forgets its record and ends the operation.
    void deleteLocalPath();
    // Reads, on a worker thread, the synced files at or below path whose content alone tells
    // whether they hold their synced version (PathController::filesToReadForSyncedVersion), has
    // the controller record what was found, then calls then() on the main thread (at once when
    // nothing needs reading); not at all once the operation is gone. Removals that follow judge
    // by stamps alone: a file changed since it was read counts as changed.
    void readSyncedVersionsThen(const QString &path, std::function<void()> then);
    void requestCleanupPass();
    virtual void updatedShadowMetadata(const platform::Error &error);
    // The state a failure leaves the path in.
    virtual PathState errorPathState() const { return PathStateError; }
    // Turns a route error that ends the operation into an error value.
    static platform::Error routeFailure(const dropbox::RouteError &error);
    static platform::Error unreachableError();

    std::optional<dropbox::Metadata> m_filesMetaData;
    PathState m_successPathState = PathStateSynced;
    int m_retriesRemaining = RetryCount;
    bool m_createShadowMetadataOnFinish = true;
    bool m_updatedLastSyncHashOnFinish = true;
    bool m_operationStarted = false;
    int m_lastRetryAfterMs = 0;

private:
    QString m_localPath;
    QString m_serverPath;
    QPointer<SyncController> m_syncController;
    QPointer<FolderSyncPathOperation> m_folderSyncPathOperation;
    quint64 m_generation = 0;
};
