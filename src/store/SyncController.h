#pragma once

#include "platform/Error.h"
#include "store/PathController.h"
#include "store/PathState.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

namespace dropbox {
class ClientsManager;
class UserClient;
} // namespace dropbox

namespace platform {
class OperationQueue;
class Reachability;
} // namespace platform

class FolderSyncPathOperation;
class SyncPresenter;

// Notifications of the sync (sender: the path controller; user info PathKey: the folder's local
// path).
inline const QString BeginingFolderSyncNotification =
    QStringLiteral("BeginingFolderSyncNotification");
inline const QString EndingFolderSyncNotification = QStringLiteral("EndingFolderSyncNotification");
inline const QString PathControllerLinkedNotification =
    QStringLiteral("PathControllerLinkedNotification");
inline const QString PathControllerLinkFailedNotification =
    QStringLiteral("PathControllerLinkFailedNotification");
inline const QString PathKey = QStringLiteral("PathKey");
// A download could not be merged with the local changes of a file: the local text was kept in a
// conflict copy beside it. User info: PathKey, the file; ConflictPathKey, the copy.
inline const QString ConflictCopyMadeNotification = QStringLiteral("ConflictCopyMadeNotification");
inline const QString ConflictPathKey = QStringLiteral("ConflictPathKey");

// The two-way sync of a path controller's local root with its server root: link state, the
// reachability of the two Dropbox hosts, the four operation queues (downloads 6, uploads 3,
// deletions 3, folders 1), the rules by which folders are reconciled, the full sync with its
// progress, cancelling, unlinking and the outcome of a login.
//
// It installs itself as the path controller's sync-request handler and lives as long as the
// controller (it is the controller's child unless given another parent). Everything runs on the
// main thread.
class SyncController : public QObject {
    Q_OBJECT

public:
    // Puts off the beginning of the reachability probes (begin) while context lives.
    using ProbeStart = std::function<void(QObject *context, std::function<void()> begin)>;

    // The probes load the system's network reports and look the servers' names up: they begin
    // as probeStart says (an application puts them off until its first window has shown what it
    // holds), by default in the next turn of the event loop.
    SyncController(PathController &pathController, dropbox::ClientsManager &clients,
                   QObject *parent = nullptr, const ProbeStart &probeStart = {});
    ~SyncController() override;

    // The engine of a path controller (null for none or for a controller that syncs nothing).
    static SyncController *of(const PathController *controller);

    PathController &pathController() const { return *m_pathController; }
    // Null once the path controller is being destroyed.
    PathController *pathControllerIfAlive() const { return m_pathController.data(); }
    dropbox::ClientsManager &clients() const { return m_clients; }
    // The linked account's client, asked anew each time; nullptr when not linked.
    dropbox::UserClient *client() const;

    // A presenter set while notices wait (the shadow store was found damaged and rebuilt, the
    // keychain file was found damaged and set aside) is given them at once, each once.
    void setPresenter(SyncPresenter *presenter);
    SyncPresenter *presenter() const { return m_presenter; }

    bool isLinked() const;
    // True unless a probe reports its host unreachable (an unanswered first probe counts as
    // reachable).
    bool isServerReachable() const;

    void enqueueFolderSyncPathOperationRequest(const QString &localFolderPath);
    // Whether the Documents folder may be synced now: it is the folder the records were made in
    // (PathController::localRootState()). Gone, or another folder in its place, nothing of it is
    // synced (its documents would read as deleted, and Dropbox's would come down into the wrong
    // folder); the window is told once, until the folder is back.
    bool localRootMaySync();
    void enqueueSyncOperationsForVisiblePaths();
    // A folder's pass begins: a waiting folder whose prefetched listing that pass may change (one
    // of the two lies inside the other) forgets it, and the folder next in the queue asks for its
    // entry and listing while this one works.
    void folderPassBegins(const FolderSyncPathOperation &running);
    // How a full sync shows itself: behind a progress alert that names each folder as its
    // reconciliation begins (and says why nothing syncs when it cannot), or silently (the local
    // root queued when the server is reachable). A silent begin while a full sync with progress
    // runs leaves its alert up but stops naming the folders.
    enum class FullSyncAlert { Progress, None };
    void beginFullSync(FullSyncAlert alert = FullSyncAlert::Progress);
    bool isFullSyncInProgress() const { return m_fullSyncRunning; }
    // While some folder reconciliation has not finished; syncIdle() says when that ends.
    bool isSyncInProgress() const;
    void cancelSync();
    // Forgets the link on this device: cancels everything, removes what is unchanged since its
    // last sync, empties the shadow store and, with resetClient, unlinks the Dropbox client. The
    // remembered open folder and file are forgotten.
    void unlink(bool resetClient);
    void loginSuccess();
    void loginFailed();

    platform::OperationQueue *getOperationQueue() const { return m_getQueue; }
    platform::OperationQueue *putOperationQueue() const { return m_putQueue; }
    platform::OperationQueue *deleteOperationQueue() const { return m_deleteQueue; }
    platform::OperationQueue *folderSyncPathOperationOperationQueue() const {
        return m_folderQueue;
    }

    // Changes at every unlink: operations of an earlier generation touch nothing any more.
    quint64 generation() const { return m_generation; }
    bool isNetworkActivityIndicatorVisible() const { return m_networkActivity; }

    // Saves the shadow store soon, once for all the records written until then (each item
    // operation ends with a save; thousands of small files would otherwise mean thousands of
    // transactions). saveStateNow() writes at once, and so does the application's quit when a
    // save is pending.
    void saveStateSoon();
    void saveStateNow();
    void saveStateIfPending();
    // saveStateSoon()'s save: the disk is flushed off the event loop, then the records as they
    // were when it began are written.
    void saveStateInBackground();
    static constexpr int SaveDelayMs = 1000;

    // Tells every window whether its folder rows may show sync activity and its saves may ask
    // for a sync of their folder (syncSpinnerViewAnnounced).
    void announceSyncSpinnerView(bool bring);

Q_SIGNALS:
    // The last queued folder reconciliation has finished.
    void syncIdle();
    void networkActivityIndicatorChanged(bool visible);
    // The upload's word to the windows, which each keep their own spinner flag: true whenever it
    // asks the server to make a folder, false when the server answers that the folder is there
    // already (a window's flag stays so until the next word, or until that window is activated).
    void syncSpinnerViewAnnounced(bool bring);

private:
    void finishBackgroundSave();
    void startProbes(const ProbeStart &probeStart);
    void presentPendingNotices();
    // What a run that was killed left: downloads half moved into place, then its temporary files,
    // none of which holds words that are nowhere else.
    void sweepLeftovers();
    void presentKeychainDamaged(const QString &path);
    // False (logged, once) while the shadow store is not open: without its records every file
    // would count as never synced, and deletions would be undone.
    bool canSync();
    // Whether the local root is the folder the records were made in; once it is, a later absence
    // is told again.
    bool localRootIsTheRecordedFolder();
    void reachabilityChanged();
    void beginingSyncNotification(const QString &folder);
    void endingSyncNotification(const QString &folder);
    void folderQueueFinished();
    void setNetworkActivity(bool visible);
    void endFullSync();
    bool isQueued(const QString &folder) const;
    void prefetchNextFolder();

    QPointer<PathController> m_pathController;
    dropbox::ClientsManager &m_clients;
    SyncPresenter *m_presenter = nullptr;
    platform::OperationQueue *m_getQueue;
    platform::OperationQueue *m_putQueue;
    platform::OperationQueue *m_deleteQueue;
    platform::OperationQueue *m_folderQueue;
    platform::Reachability *m_apiProbe = nullptr;
    platform::Reachability *m_contentProbe = nullptr;
    bool m_autosyncOnLink = true;
    bool m_fullSyncRunning = false;
    // The progress alert names each folder as it begins (set by the call that began the sync).
    bool m_fullSyncNamesFolders = false;
    // Folders reconciled during the running full sync: each is entered once.
    QSet<QString> m_fullSyncVisited;
    // The folders of the running full sync that ended with an error (a name Dropbox holds that
    // no local name may hold, a document Dropbox refused, ...), each with its first error: the
    // report at the end lists them.
    QMap<QString, platform::Error> m_fullSyncProblems;
    quint64 m_generation = 0;
    bool m_networkActivity = false;
    bool m_savePending = false;
    bool m_storeRefusalLogged = false;
    // The window was told that the Documents folder is not synced, and it has not been back since.
    bool m_localRootRefusalTold = false;
    // Conflict copies made at the start of text a killed run left under a temporary name, not yet
    // told to the user.
    QStringList m_textsKeptAside;
    // The save whose flush of the disk runs off the event loop, and its values.
    QFuture<void> m_backgroundSave;
    QFutureWatcher<void> m_backgroundSaveWatcher;
    std::shared_ptr<const PreparedShadowSave> m_preparedSave;
};
