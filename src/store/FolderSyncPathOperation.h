#pragma once

#include "components/dropbox/Reply.h"
#include "store/FolderSyncDecision.h"
#include "store/PathOperation.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace platform {
class OperationQueue;
}

// Reconciles one local folder with its server folder. A pass reads the folder's server entry,
// scans the local folder (one level), takes the folder's shadow records and the whole server
// listing, lets FolderSyncDecision decide one action per name, and carries the actions out:
// local steps (records, moving aside, new local folders and placeholders) at once, and one item
// operation per transfer: local and server deletes, downloads (with merge) and uploads. The
// operation ends when all its item operations have ended; when one of them asked for it, another
// pass (the cleanup pass) runs first. The folder is worked on under its name on disk.
class FolderSyncPathOperation : public PathOperation {
    Q_OBJECT

public:
    FolderSyncPathOperation(const QString &localPath, SyncController *controller);
    ~FolderSyncPathOperation() override;

    void start() override;
    void cancel() override;

    // Asks for the folder's server entry and listing while it still waits in the queue behind
    // another folder's work, so that its pass starts from them instead of waiting for those
    // round trips. Once only, and never after the operation started.
    void prefetch();
    bool hasPrefetch() const { return !m_prefetchedPath.isNull(); }
    // Forgets what prefetch() brought: the running folder's work may change it.
    void dropPrefetch();

    bool needsCleanupSync() const { return m_needsCleanupSync; }
    void setNeedsCleanupSync(bool needed) { m_needsCleanupSync = needed; }
    // A folder operation has no parent.
    FolderSyncPathOperation *folderSyncPathOperation() const override;

    // Called by the item operations as they end.
    void pathOperationFinished(PathOperation *operation);

    // Cleanup passes one operation runs at most; a folder whose items keep changing under it
    // ends and is picked up by its next reconciliation.
    static constexpr int MaximumCleanupPasses = 8;

protected:
    void main() override;
    bool validateLocalPath() override;
    platform::Error containmentError() const override;
    void finishWith(const platform::Error &error = {}) override;

private:
    // Asks for the folder's entry and (all pages of) its listing at once; the pass takes each
    // when it is there.
    void requestEntryAndListing(dropbox::UserClient &dropbox, const QString &path);
    void entryReplied();
    void metadataLoaded(const dropbox::Metadata &entry);
    void metadataFailed(const std::optional<dropbox::RouteError> &routeError,
                        const platform::Error &requestError);
    // The folder is not there under its name: it moved (found by its id), or it is gone.
    void lookForFolderMovedThere(const QString &folderID);
    // Moves the local folder, with its records, where the server's entry now is, and goes on
    // there; false, with nothing moved, when that place is outside the linked folder, its folder
    // is missing here or its name is taken.
    bool followFolderMovedThere(const dropbox::Metadata &entry);
    // The folder is gone there: what is unchanged of it goes here, once the files whose content
    // tells that have been read (on a worker thread).
    void folderDeletedOnServer();
    void removeFolderDeletedOnServer();
    void createFolderOnServer(bool thenLoadMetadata);
    void scheduleFolderSyncOperations();
    bool scanLocalFolder(platform::Error *error);
    // Lists the server folder (all pages) for the pass; replies of an earlier pass are ignored.
    void listFolder(const QString &path, const QString &cursor, quint64 pass);
    void listingLoaded();
    FolderSyncDecision::Input decisionInput();
    // Reads the content hashes of the files that may have changed, then decides and schedules.
    // Large files are read off the event loop; the pass stays open meanwhile.
    void hashCandidatesThenSchedule(FolderSyncDecision::Input input);
    void decideAndSchedule(const FolderSyncDecision::Input &input);
    void carryOut(const QList<FolderSyncDecision::Item> &items);
    void applyRecordUpdates(const FolderSyncDecision::Item &item);
    // The operation that gives a server look-alike a conflict name there; none when no free name
    // can be found here.
    PathOperation *moveAsideThere(const FolderSyncDecision::Item &item);
    // The local steps of an item; the server item to make here afterwards, when there is one.
    bool actHere(const FolderSyncDecision::Item &item);
    void schedulePathOperation(PathOperation *operation, platform::OperationQueue *queue);
    void finishIfSyncOperationsAreFinished();
    bool makeLocalFolder(const QString &path, const dropbox::Metadata &entry);
    void makePlaceholderAndDownload(const QString &path, const dropbox::Metadata &entry);
    // Moves a local item whose kind clashes with the server's aside, under a conflict name.
    bool moveAside(const QString &path);
    // Gives a local item the letter case its server item was renamed to.
    bool renameHere(const FolderSyncDecision::Item &item);
    // The operation that removes a local item gone there.
    PathOperation *deleteHere(const QString &path);
    // Gives a local item the new name its server item was renamed to, its record going with it;
    // false, with nothing moved, when the new name is taken here or the move fails.
    bool moveHere(const FolderSyncDecision::Item &item);
    // A symbolic link holds the name of a server folder: its row says why nothing comes down.
    void refuseLink(const QString &path);
    // A server name that cannot be a local name: logged, and the folder ends with the reason.
    void refuseName(const dropbox::Metadata &entry);
    // A local entry whose name is not valid UTF-8 (it came from another system, or another
    // encoding): never synced, and said on the folder's row.
    void refuseLocalName(const QString &decodedName);
    void recordFolder(const QString &path, const dropbox::Metadata &entry);
    void recordFile(const FolderSyncDecision::Item &item);

    bool m_loadedMetadata = false;
    bool m_needsCleanupSync = false;
    bool m_schedulingOperations = false;
    bool m_movedToParent = false;
    int m_cleanupPasses = 0;
    platform::Error m_childSyncError;
    QSet<PathOperation *> m_pathOperations;

    // One pass.
    // The folder's entry as the server gave it, until the pass takes it.
    std::optional<dropbox::Reply<dropbox::Metadata>> m_entryReply;
    bool m_awaitingEntry = false;
    // The server path whose entry and listing were asked for before the pass; null for none.
    QString m_prefetchedPath;
    QList<FolderSyncDecision::LocalEntry> m_localEntries;
    QList<dropbox::Metadata> m_listing;
    QString m_listingFolderLower;
    // The listing is asked for together with the folder's entry; the pass waits for both.
    enum class ListingState { Idle, Loading, Loaded, Failed };
    ListingState m_listingState = ListingState::Idle;
    bool m_awaitingListing = false;
    quint64 m_pass = 0;
};
