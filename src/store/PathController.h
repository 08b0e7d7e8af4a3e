#pragma once

#include "platform/Error.h"
#include "shell/support/RememberingWindow.h"
#include "store/PathState.h"
#include "store/StoreKeys.h"
#include "store/SyncFiles.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace dropbox {
class ClientsManager;
}

struct FolderIdentity;
class PathControllerManagedObjectContext;
struct PreparedShadowSave;
struct PendingDownloadRow;
class ShadowMetadata;

// The local document store: the Documents folder (the local root) and everything below it, the
// shadow store of last-synced state, and the per-path sync state and activity. It maps paths
// between their local, server, normalized and remembered forms, remembers the open folder and
// file, creates, removes and moves items, and gathers every change to the tree into one
// PathsChangedNotification per turn of the event loop.
//
// Paths are compared by components. Keys (the normalized form) are lower case, then NFC; the raw
// on-disk name is what opens, moves and removes a file. When two entries of one folder share a
// key, the record belongs to the entry whose name is the record's last-synced name; the other one
// counts as never synced, and nothing here removes, replaces or merges either of them.
class PathController : public QObject {
    Q_OBJECT

public:
    // Class side ---------------------------------------------------------------------------

    static QString defaultTextFileType();
    static void setDefaultTextFileType(const QString &type);
    // The synced extensions, lower case; an empty entry of the stored list is the empty type,
    // which syncs files without an extension.
    static QSet<QString> textFileTypes();
    // Trims, lower-cases, drops repeats, adds the default type, sorts and stores the list in the
    // defaults and the keychain mirror. An empty entry stays: the empty type.
    static void setTextFileTypes(const QString &commaSeparatedTypes);
    static bool isPermanentPlaceholder(const QString &path);
    // The keychain's copy of the server root and the synced file types, when there is one,
    // replaces the defaults' value; where the keychain holds none, the defaults' value is stored
    // there. False when the keychain could not be read (then nothing changes on either side).
    // Done once when the class is first used, and again when the keychain can be read again.
    static bool reconcileKeychainMirror();
    static platform::Error documentsFolderCannotBeRenamedError();
    static platform::Error syncedFoldersCannotBeRenamedError();
    // The process's Dropbox client, set up with the build's app key at the first use of the class.
    static dropbox::ClientsManager &dropboxClientsManager();

    // Construction -------------------------------------------------------------------------

    // A controller over localRoot (default: the Documents folder), serverRoot (default: the
    // keychain's server root, else "/") and the shadow store at persistentStorePath (default:
    // "ShadowMetadata.sqlite" in the application support folder). Null when the local root
    // cannot be made.
    static std::unique_ptr<PathController> create(const QString &localRoot = {},
                                                  const QString &serverRoot = {},
                                                  const QString &persistentStorePath = {},
                                                  QObject *parent = nullptr);
    ~PathController() override;

    const QString &localRoot() const { return m_localRoot; }
    const QString &serverRoot() const { return m_serverRoot; }
    void setServerRoot(const QString &nameOrRoot);
    // For a controller made while the keychain could not be read, which took the defaults' server
    // root for the keychain's: the keychain's own, read as soon as the keychain answers, and at
    // the latest before the link it also holds is used (nothing has synced meanwhile). Nothing
    // changes when the keychain was read at the start, holds no server root, or still cannot be
    // read.
    void settleServerRootFromKeychain();
    const QString &persistentStorePath() const { return m_persistentStorePath; }

    // Path forms ---------------------------------------------------------------------------

    // The server root joined with the tail after the local root; a path outside the local root
    // keeps its own (composed) text.
    QString localPathToServer(const QString &localPath) const;
    // The local root joined with the tail after the server root (compared without regard to
    // case, as the server does); a null string for a path outside the server root.
    QString serverPathToLocal(const QString &serverPath) const;
    // The key: the tail after the local root, lower case then NFC, "/" for the root itself; a
    // null string for a path outside the local root.
    QString localPathToNormalized(const QString &localPath) const;
    // How the sync addresses the server for a local path: the server root joined with the tail,
    // each synced folder under the name the server gave it (its record's name) and every other
    // component as it stands on disk, never recomposed.
    QString serverPathForLocalPath(const QString &localPath) const;
    // The tail after the local root, beginning with "/"; "" for the root; null outside it.
    QString localPathToRemembered(const QString &localPath) const;
    // Where path lies: the local root itself, an item below it, or outside it, judged by its
    // components ("." and ".." resolved as written, NFC). Symbolic links are not followed: a path
    // that reaches the local root through a link lies outside. Only an item is ever created,
    // moved, renamed or removed by the store; the local root never is.
    enum class Placement { LocalRoot, Item, Outside };
    Placement placementOf(const QString &path) const;

    // Remembered open folder and file ------------------------------------------------------

    QString openFolderPath() const;
    QString openFilePath() const;
    // Remembers the folder that window shows; on a phone, and on a pad in a window narrower than
    // the screen that shows a local document, the open file is forgotten with it.
    void setOpenFolderPath(const QString &localPath, const RememberingWindow &window = {});
    // Remembers the file; on a phone the open folder is forgotten with it.
    void setOpenFilePath(const QString &localPath);

    // Items --------------------------------------------------------------------------------

    // Creates a folder or an empty text file at path, or, with a null path, a free "Untitled"
    // item in the open folder. Never replaces an existing entry. Returns the path, or a null
    // string with the error.
    QString createItemAtPath(const QString &path, bool folder, platform::Error *error = nullptr);
    // Removes the item for good.
    bool removeItemAtPath(const QString &path, platform::Error *error = nullptr);
    // Moves the item to the desktop's trash, from where the user can restore it; to the sync it is
    // removed like any other. False, with the error, where no trash takes it.
    bool moveItemToTrash(const QString &path, platform::Error *error = nullptr);
    // How a file whose stamp is not the one recorded is judged: by its content (read on the
    // calling thread), or as changed, once recordReadSyncedVersions() has taken in what the
    // content of each such file tells.
    enum class ContentCheck { Read, StampOnly };
    // Removes what is unchanged since its last sync below path; always true. removedAll says
    // whether path itself is gone.
    bool removeUnchangedItemsAtPath(const QString &path, platform::Error *error = nullptr,
                                    bool *removedAll = nullptr,
                                    ContentCheck check = ContentCheck::Read);
    // The synced files at or below path whose stamp is not the recorded one while their size is:
    // only their content tells whether they still hold the version last synced (a file of another
    // size does not).
    QStringList filesToReadForSyncedVersion(const QString &path) const;
    // Each file read (by path) that held its synced version, and still has the stamp it was read
    // under, gets that stamp recorded.
    void recordReadSyncedVersions(const QHash<QString, SyncFiles::StampedHash> &read);
    // A move of the remembered open folder or file is remembered, the folder as window shows it.
    bool moveItemAtPath(const QString &fromPath, const QString &toPath,
                        platform::Error *error = nullptr, const RememberingWindow &window = {});
    // Whether the file at path still holds the version its record last synced: the stamp the
    // record keeps (nothing can have touched it), or else the same content hash. A file that
    // cannot be read, a record without a hash, and a file whose size is not the one its recorded
    // stamp gives, count as changed.
    static bool fileHoldsSyncedVersion(const QString &path, const ShadowMetadata *record,
                                       ContentCheck check = ContentCheck::Read);

    // Change reports -----------------------------------------------------------------------

    void enqueuePathChangedNotification(const QString &localPath, const QString &changeType);
    // Only MovedPathsKey takes a table (FromPathKey, ToPathKey).
    void enqueuePathChangedNotification(const QVariantMap &move, const QString &changeType);
    void postQueuedPathChangedNotifications();
    // Where the item at path is now, when a move of it (or of a folder above it) was made and is
    // still to be told by the next PathsChangedNotification; a null string otherwise. Until that
    // report reaches them, whoever holds path on to the item finds it here.
    QString movedPathOf(const QString &path) const;

    // The moment a move is made, at which a test may act: the item is at to on disk, and nobody
    // has been told yet. Process-wide; for tests only.
    struct TestHooks {
        std::function<void(const QString &from, const QString &to)> atMove;
    };
    static void setTestHooks(TestHooks hooks);

    // Shadow store -------------------------------------------------------------------------

    // Opens the store and loads every record into the cache. A store that cannot be opened is
    // logged and kept as storeError(); the controller then works without stored records and
    // never writes over the file.
    //
    // A store found damaged (cut off, overwritten, malformed, not laid out as ours) is kept
    // beside itself under a dated name and an empty one takes its place: every path then counts
    // as never synced (files of equal content on both sides are matched by their content hash,
    // nothing is deleted on either side for want of a record). shadowStoreRebuild() says so
    // until the user has been told.
    bool initManagedObjectContext(platform::Error *error = nullptr);
    const platform::Error &storeError() const { return m_storeError; }
    bool isShadowStoreOpen() const;
    struct ShadowStoreRebuild {
        QString damagedCopyPath; // where the damaged store was kept
        platform::Error damage;  // what was wrong with it
    };
    const std::optional<ShadowStoreRebuild> &shadowStoreRebuild() const {
        return m_shadowStoreRebuild;
    }
    void forgetShadowStoreRebuild() { m_shadowStoreRebuild.reset(); }
    ShadowMetadata *shadowMetadataForLocalPath(const QString &localPath,
                                               bool createNewLocalIfNeeded);
    void uncacheShadowMetadata(ShadowMetadata *record);
    void deleteShadowMetadataForLocalPath(const QString &localPath);
    // The records of an item that moved (and of everything below it) now stand for its new path;
    // a record there before is dropped. The moved item's record keeps its old synced name, which
    // the caller sets.
    void moveShadowMetadata(const QString &fromPath, const QString &toPath);
    void setShadowMetadata(ShadowMetadata *record, const QString &normalizedPath);
    bool saveState(platform::Error *error = nullptr);
    // A save in two steps, with a flush of the disk between them that does not hold the event
    // loop (see PathControllerManagedObjectContext::prepareSave); null when there is nothing to
    // save.
    std::shared_ptr<const PreparedShadowSave> prepareSave() const;
    // False with error unset when the store was closed since prepareSave().
    bool commitSave(const PreparedShadowSave &prepared, platform::Error *error = nullptr);
    // A download about to take its file's place: the record values it brings, to be saved (by the
    // caller, with the disk flushed first) before the move; endPendingDownload() drops them once
    // the move is done (or failed) and the record holds them (the drop is saved with the record).
    void beginPendingDownload(const PendingDownloadRow &row);
    void endPendingDownload(const QString &localPath);
    // At the start of the sync: a download whose temporary file is gone, or holds another file
    // (the one it was exchanged with), took its place before the last run ended, and its record
    // gets the values it brought; one whose temporary file is still the download never did, and
    // the file goes. Returns how many there were.
    int resolvePendingDownloads();
    // Forgets every record and activity, removes the store file with its side files and opens
    // an empty store.
    bool resetShadowStore(platform::Error *error = nullptr);

    // What stands at the local root, against the folder the store's records were made in: that
    // folder (also moved back after it was away), nothing (it was moved away or deleted, or it
    // lies on a disk that is not mounted), or another folder (an empty one made in its place,
    // one restored or copied there). A Documents folder that is a symbolic link is the folder it
    // leads to. While no record tells of a sync (before the first, and the first after an
    // unlink or a rebuilt store) the folder standing there becomes the one.
    enum class LocalRootState { TheRecordedFolder, Missing, Replaced };
    LocalRootState localRootState();
    // For a road that puts something in the local root: true once a folder stands there, which
    // the records then name if they named none. A missing one is made only at a first launch (no
    // store yet) or after an unlink, before any folder was found there: in the place of
    // the user's, an empty one would be taken for theirs emptied by the sync, and the user who
    // puts theirs back would find it nested inside. False then with the error that asks the user
    // to put it back. The one place where Kelvora makes its Documents folder.
    bool ensureLocalRoot(platform::Error *error = nullptr);

    // Per-path state and activity ----------------------------------------------------------

    // PathStateLocal without a record (or when the record belongs to another entry of the same
    // key), else the record's state.
    PathState stateForPath(const QString &localPath) const;
    platform::Error errorForPath(const QString &localPath) const;
    PathActivity pathActivityForPath(const QString &localPath);
    void setPathActivity(PathActivity activity, const QString &localPath);

    // Sync requests ------------------------------------------------------------------------

    bool syncAutomatically() const;
    // Hands the folder to the sync side (installed with setFolderSyncRequestHandler); without
    // one there is no sync and nothing happens.
    void enqueueFolderSyncPathOperationRequest(const QString &localFolderPath);
    void setFolderSyncRequestHandler(std::function<void(const QString &)> handler) {
        m_folderSyncRequestHandler = std::move(handler);
    }

    // Called by the records of the store.
    void shadowMetadataPathStateChanged(ShadowMetadata *record);

Q_SIGNALS:
    // Sent before an item is created, so that text editing in progress can end first.
    void willCreateItem();
    // A record's path state was set (also when it kept its value).
    void pathStateChanged(const QString &normalizedPath, unsigned state);

private:
    PathController(const QString &localRoot, QObject *parent);

    static void ensureClassInitialized();
    static QString joinPathComponent(const QString &base, const QString &component);

    // Whether a folder may be made at a missing local root: the records name none, and none was
    // found since the first launch or the last unlink.
    bool mayMakeLocalRoot() const;
    // Names standing as the local root in the records: when they name none yet, or in place of
    // the one they name.
    enum class RecordedFolder { Keep, Replace };
    void recordLocalRoot(const FolderIdentity &standing, RecordedFolder recorded);
    // Whether any record tells of a sync: until then no folder can be taken for another.
    bool recordsHoldASync() const;
    bool isLocalRoot(const QString &path) const {
        return placementOf(path) == Placement::LocalRoot;
    }
    bool ownsShadowMetadata(const QString &localPath, const ShadowMetadata *record) const;
    void copyShadowMetadata(const ShadowMetadata &from, const QString &toPath);
    bool rebuildDamagedShadowStore();
    ShadowMetadata *ownedShadowMetadata(const QString &localPath) const;
    QString untitledPath(bool folder, platform::Error *error) const;
    bool removeUnchangedFile(const QString &path, const ShadowMetadata *record, ContentCheck check);
    void removeUnchangedEntriesOfFolder(const QString &path, platform::Error *error,
                                        ContentCheck check);
    void addFilesToReadForSyncedVersion(const QString &path, QStringList *files) const;
    void requestParentSync(const QString &path);
    // Whether target (a clean path) is an item of the store that may be removed; else the error.
    bool canRemoveItemAtPath(const QString &target, platform::Error *error) const;
    // Announces a removal, and has the sync take it to the server.
    void itemRemoved(const QString &target);
    void schedulePendingPost();
    void addPendingEntry(const QString &key, const QVariant &entry);

    // The server root nameOrRoot names: "/" and its folder names, without backslashes,
    // semicolons, "." or "..".
    static QString cleanServerRoot(const QString &nameOrRoot);
    // Settles the server root from the keychain whenever it may answer, until it does.
    void waitToSettleServerRoot();

    QString m_localRoot;
    QString m_serverRoot;
    // The server root was taken from the defaults, the keychain not answering.
    bool m_serverRootUnsettled = false;
    QString m_persistentStorePath;
    bool m_localRootMayBeMade = false;

    // The changes gathered for the next PathsChangedNotification.
    bool m_hasPendingChanges = false;
    bool m_postScheduled = false;
    QHash<QString, QStringList> m_pendingPaths;
    QVariantList m_pendingMoves;
    QSet<QString> m_pendingEntryKeys;
    std::function<void(const QString &)> m_folderSyncRequestHandler;

    std::unique_ptr<PathControllerManagedObjectContext> m_context;
    platform::Error m_storeError;
    std::optional<ShadowStoreRebuild> m_shadowStoreRebuild;
    QHash<QString, ShadowMetadata *> m_shadowMetadataCache;
    QHash<QString, PathActivity> m_pathActivities;
};
