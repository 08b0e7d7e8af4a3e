#include "store/FolderSyncPathOperation.h"

#include "components/dropbox/RouteError.h"
#include "components/dropbox/UserClient.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "platform/StageTimes.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/Logger.h"
#include "shell/support/StringAdditions.h"
#include "store/DeleteLocalPathOperation.h"
#include "store/DeletePathOperation.h"
#include "store/GetPathOperation.h"
#include "store/MoveAsideServerPathOperation.h"
#include "store/PathController.h"
#include "store/PathOrder.h"
#include "store/PutPathOperation.h"
#include "store/RenameServerPathOperation.h"
#include "store/ShadowMetadata.h"
#include "store/SyncController.h"
#include "store/SyncFiles.h"
#include "store/SyncPresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <utility>

namespace {

QString lastComponent(const QString &path) {
    return path.section(QLatin1Char('/'), -1);
}

QString composed(const QString &path) {
    return path.normalized(QString::NormalizationForm_C);
}

// A record that stands for something synced, rather than an ancestor made on the way to a child.
bool isSyncedRecord(const ShadowMetadata *record) {
    return record->lastSyncDate().isValid() || !record->lastSyncID().isEmpty() ||
           isPlaceholderState(record->pathState()) || record->pathState() == PathStateError ||
           record->lastSyncIsDirectory();
}

bool recordIsFolder(const ShadowMetadata *record) {
    return record->lastSyncIsDirectory() || !record->lastSyncID().isEmpty();
}

} // namespace

FolderSyncPathOperation::FolderSyncPathOperation(const QString &localPath,
                                                 SyncController *controller)
    : PathOperation(localPath, std::nullopt) {
    setSyncController(controller);
}

FolderSyncPathOperation::~FolderSyncPathOperation() = default;

FolderSyncPathOperation *FolderSyncPathOperation::folderSyncPathOperation() const {
    return nullptr;
}

bool FolderSyncPathOperation::validateLocalPath() {
    // The local root itself is reconciled too.
    PathController *controller = pathController();
    if (controller != nullptr &&
        controller->placementOf(localPath()) == PathController::Placement::LocalRoot) {
        return true;
    }
    return PathOperation::validateLocalPath();
}

platform::Error FolderSyncPathOperation::containmentError() const {
    // The folder itself is listed and written into: it must not be a link either.
    return SyncFiles::folderContainmentError(localPath(), pathController()->localRoot());
}

void FolderSyncPathOperation::start() {
    if (PathController *controller = pathController()) {
        platform::NotificationCenter::defaultCenter().post(BeginingFolderSyncNotification,
                                                           controller, {{PathKey, localPath()}});
    }
    PathOperation::start();
}

void FolderSyncPathOperation::cancel() {
    const QList<PathOperation *> children(m_pathOperations.cbegin(), m_pathOperations.cend());
    for (PathOperation *child : children) {
        child->cancel();
    }
    m_needsCleanupSync = false;
    m_updatedLastSyncHashOnFinish = false;
    if (isExecuting()) {
        // Nothing is interrupted: the pass schedules nothing more and ends with its children.
        platform::Operation::cancel();
        return;
    }
    PathOperation::cancel();
}

void FolderSyncPathOperation::finishWith(const platform::Error &error) {
    const bool wasFinished = isFinished();
    PathOperation::finishWith(error);
    if (!wasFinished && m_operationStarted && !isStale()) {
        syncController()->saveStateSoon();
    }
    PathController *controller = pathController();
    if (controller != nullptr && (!wasFinished || !m_operationStarted)) {
        platform::NotificationCenter::defaultCenter().post(EndingFolderSyncNotification, controller,
                                                           {{PathKey, localPath()}});
    }
}

// Pass -----------------------------------------------------------------------------------------

void FolderSyncPathOperation::main() {
    dropbox::UserClient *dropbox = clientToStart();
    if (dropbox == nullptr) {
        return;
    }
    updatePathActivity(PathActivityFetching);
    const QString path = serverPath();
    // What was asked for ahead of the pass serves its first run, under the same server path.
    if (m_prefetchedPath.isNull() || m_prefetchedPath != path) {
        requestEntryAndListing(*dropbox, path);
    }
    m_prefetchedPath.clear();
    syncController()->folderPassBegins(*this);
    if (m_entryReply) {
        entryReplied();
    } else {
        m_awaitingEntry = true;
    }
}

void FolderSyncPathOperation::prefetch() {
    dropbox::UserClient *dropbox = client();
    if (dropbox == nullptr || hasPrefetch() || m_operationStarted || isCancelled() || isStale()) {
        return;
    }
    m_prefetchedPath = serverPath();
    requestEntryAndListing(*dropbox, m_prefetchedPath);
}

void FolderSyncPathOperation::dropPrefetch() {
    if (!hasPrefetch()) {
        return;
    }
    m_prefetchedPath.clear();
    ++m_pass; // the replies still to come are ignored
    m_entryReply.reset();
    m_listing.clear();
    m_listingState = ListingState::Idle;
}

void FolderSyncPathOperation::requestEntryAndListing(dropbox::UserClient &dropbox,
                                                     const QString &path) {
    ++m_pass;
    m_listing.clear();
    m_listingState = ListingState::Loading;
    m_awaitingListing = false;
    m_entryReply.reset();
    m_awaitingEntry = false;
    listFolder(path == u"/" ? QString(QLatin1String("")) : path, {}, m_pass);
    if (path == u"/") {
        // The whole account is linked: its root has no entry of its own.
        dropbox::Metadata root;
        root.kind = dropbox::Metadata::Kind::Folder;
        m_entryReply = dropbox::Reply<dropbox::Metadata>{root, std::nullopt, {}};
        return;
    }
    dropbox.getMetadata(path, this,
                        [this, pass = m_pass](const dropbox::Reply<dropbox::Metadata> &reply) {
                            if (pass != m_pass || isFinished()) {
                                return;
                            }
                            m_entryReply = reply;
                            if (m_awaitingEntry) {
                                m_awaitingEntry = false;
                                entryReplied();
                            }
                        });
}

void FolderSyncPathOperation::entryReplied() {
    const dropbox::Reply<dropbox::Metadata> reply = *std::exchange(m_entryReply, std::nullopt);
    if (isStale()) {
        finishWith();
    } else if (finishIfLocalRootNotSynced()) {
        return;
    } else if (reply.result) {
        metadataLoaded(*reply.result);
    } else {
        metadataFailed(reply.routeError, reply.requestError);
    }
}

void FolderSyncPathOperation::metadataLoaded(const dropbox::Metadata &entry) {
    m_loadedMetadata = true;
    m_filesMetaData = entry;
    if (entry.isDeleted()) {
        folderDeletedOnServer();
    } else if (entry.isFile()) {
        // A file stands where the folder should be: the parent's pass sorts out the kinds.
        metadataFailed(std::nullopt, {});
    } else {
        scheduleFolderSyncOperations();
    }
}

void FolderSyncPathOperation::metadataFailed(const std::optional<dropbox::RouteError> &routeError,
                                             const platform::Error &requestError) {
    PathController *controller = pathController();
    const bool isRoot = controller->localPathToNormalized(localPath()) == u"/";
    if (!routeError && requestError) {
        // A passing network failure: try again here, never elsewhere.
        retryWithDBError(requestError);
        return;
    }
    if (routeError && routeError->is(QStringLiteral("path/not_found"))) {
        const ShadowMetadata *record = shadowMetadata(false);
        if (!isRoot && record != nullptr && !record->lastSyncID().isEmpty()) {
            lookForFolderMovedThere(record->lastSyncID());
        } else {
            createFolderOnServer(true);
        }
        return;
    }
    if (isRoot || m_movedToParent) {
        finishWith(routeError ? routeFailure(*routeError) : unreachableError());
        return;
    }
    // Reconcile the parent instead, once, and show it.
    m_movedToParent = true;
    const QString parent = QFileInfo(localPath()).path();
    KELVORA_LOG(Logger::LevelWarn,
                QStringLiteral("Cannot reconcile %1; reconciling its parent").arg(description()));
    updatePathActivity(PathActivityIdle);
    setLocalPath(parent);
    if (SyncPresenter *presenter = syncController()->presenter()) {
        presenter->showFolder(parent);
    }
    main();
}

void FolderSyncPathOperation::lookForFolderMovedThere(const QString &folderID) {
    dropbox::UserClient *dropbox = client();
    if (dropbox == nullptr) {
        finishWith(unreachableError());
        return;
    }
    // The server finds a folder by its id wherever it went.
    dropbox->getMetadata(folderID, this, [this](const dropbox::Reply<dropbox::Metadata> &reply) {
        if (isStale() || isCancelled()) {
            finishWith();
        } else if (!reply.result && !reply.routeError && reply.requestError) {
            retryWithDBError(reply.requestError);
        } else if (!reply.result || !reply.result->isFolder() ||
                   !followFolderMovedThere(*reply.result)) {
            folderDeletedOnServer();
        }
    });
}

bool FolderSyncPathOperation::followFolderMovedThere(const dropbox::Metadata &entry) {
    PathController *controller = pathController();
    const QString root = controller->localRoot();
    const QString wanted = controller->serverPathToLocal(entry.pathDisplay);
    const QString parent =
        wanted.isNull() ? QString() : SyncFiles::onDiskPath(QFileInfo(wanted).path(), root);
    const QString moved = parent.isNull() || !QFileInfo(parent).isDir()
                              ? QString()
                              : SyncFiles::childPath(parent, entry.name, root);
    platform::Error error = platform::Error::posix(EEXIST, entry.pathDisplay);
    if (moved.isNull() || SyncFiles::entryExists(moved) ||
        StringAdditions::isPathEqualOrInsideFolder(moved, localPath()) ||
        !FileManagerAdditions::my_moveItemAtPath(localPath(), moved, &error)) {
        KELVORA_LOG(Logger::LevelWarn,
                    QStringLiteral("Could not follow %1 to %2: %3")
                        .arg(localPath(), SyncFiles::printableName(entry.pathDisplay),
                             error.description()));
        return false;
    }
    controller->moveShadowMetadata(localPath(), moved);
    if (ShadowMetadata *record = controller->shadowMetadataForLocalPath(moved, false)) {
        record->setLastSyncName(entry.name);
    }
    controller->enqueuePathChangedNotification(
        QVariantMap{{FromPathKey, localPath()}, {ToPathKey, moved}}, MovedPathsKey);
    // The pass goes on where the folder is now.
    updatePathActivity(PathActivityIdle);
    setLocalPath(moved);
    main();
    return true;
}

void FolderSyncPathOperation::folderDeletedOnServer() {
    readSyncedVersionsThen(localPath(), [this] {
        if (isStale() || isCancelled()) {
            finishWith();
            return;
        }
        removeFolderDeletedOnServer();
    });
}

void FolderSyncPathOperation::removeFolderDeletedOnServer() {
    PathController *controller = pathController();
    bool removedAll = true;
    controller->removeUnchangedItemsAtPath(localPath(), nullptr, &removedAll,
                                           PathController::ContentCheck::StampOnly);
    controller->deleteShadowMetadataForLocalPath(localPath());
    syncController()->saveStateNow();
    if (!removedAll) {
        createFolderOnServer(false);
        return;
    }
    if (controller->localPathToNormalized(localPath()) == u"/") {
        platform::Error error;
        if (!QDir().mkpath(localPath())) {
            finishWith(platform::Error::posix(EACCES, localPath()));
            return;
        }
    }
    m_createShadowMetadataOnFinish = false;
    finishWith();
}

void FolderSyncPathOperation::createFolderOnServer(bool thenLoadMetadata) {
    dropbox::UserClient *dropbox = client();
    if (dropbox == nullptr) {
        finishWith(unreachableError());
        return;
    }
    const QString path = serverPath();
    dropbox->createFolder(
        path, false, this,
        [this, thenLoadMetadata](const dropbox::Reply<dropbox::Metadata> &reply) {
            if (isStale()) {
                finishWith();
            } else if (reply.result && reply.result->isFolder()) {
                m_filesMetaData = *reply.result;
                if (thenLoadMetadata) {
                    main();
                } else {
                    scheduleFolderSyncOperations();
                }
            } else if (reply.routeError && !reply.routeError->is(QStringLiteral("path/conflict"))) {
                finishWith(routeFailure(*reply.routeError));
            } else {
                KELVORA_LOG(Logger::LevelWarn,
                            QStringLiteral("Creating the server folder failed %1 %2")
                                .arg(description(), reply.requestError.description()));
                retryWithDBError(reply.requestError);
            }
        });
}

// Local scan and listing --------------------------------------------------------------------

bool FolderSyncPathOperation::scanLocalFolder(platform::Error *error) {
    m_localEntries.clear();
    const QString folder = localPath();
    const QByteArray encodedFolder = QFile::encodeName(folder);
    DIR *directory = ::opendir(encodedFolder.constData());
    if (directory == nullptr) {
        if (errno == ENOENT) {
            return true; // a folder that is not there counts as empty
        }
        platform::Error::assign(error, platform::Error::posix(errno, folder));
        return false;
    }
    while (const dirent *entry = ::readdir(directory)) {
        const QByteArray rawName(entry->d_name);
        if (rawName == "." || rawName == "..") {
            continue;
        }
        const QString name = QFile::decodeName(rawName);
        if (QFile::encodeName(name) != rawName) {
            refuseLocalName(name);
            continue;
        }
        struct stat status {};
        if (::lstat((encodedFolder + '/' + rawName).constData(), &status) != 0) {
            continue;
        }
        FolderSyncDecision::LocalEntry local;
        local.name = name;
        local.path = folder + QLatin1Char('/') + name;
        local.kind = S_ISDIR(status.st_mode)   ? FolderSyncDecision::LocalEntry::Kind::Folder
                     : S_ISLNK(status.st_mode) ? FolderSyncDecision::LocalEntry::Kind::SymbolicLink
                                               : FolderSyncDecision::LocalEntry::Kind::File;
        local.modified = SyncFiles::FileTime{status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
        local.size = status.st_size;
        local.stamp = SyncFiles::FileStamp{*local.modified,
                                           {status.st_ctim.tv_sec, status.st_ctim.tv_nsec},
                                           status.st_size,
                                           status.st_ino};
        m_localEntries.append(local);
    }
    ::closedir(directory);
    return true;
}

void FolderSyncPathOperation::scheduleFolderSyncOperations() {
    if (isCancelled()) {
        finishIfSyncOperationsAreFinished();
        return;
    }
    platform::Error error;
    if (!scanLocalFolder(&error)) {
        // A folder that cannot be read is not an empty one: nothing is decided about it.
        finishWith(error);
        return;
    }
    m_listingFolderLower = m_filesMetaData ? m_filesMetaData->pathLower : QString();
    switch (m_listingState) {
    case ListingState::Loaded:
        listingLoaded();
        break;
    case ListingState::Loading:
        m_awaitingListing = true;
        break;
    case ListingState::Idle:
    case ListingState::Failed:
        ++m_pass;
        m_listing.clear();
        m_listingState = ListingState::Loading;
        m_awaitingListing = true;
        listFolder(m_listingFolderLower, {}, m_pass);
        break;
    }
}

void FolderSyncPathOperation::listFolder(const QString &path, const QString &cursor, quint64 pass) {
    dropbox::UserClient *dropbox = client();
    if (dropbox == nullptr) {
        finishWith(unreachableError());
        return;
    }
    auto handler = [this, path, pass](const dropbox::Reply<dropbox::ListFolderResult> &reply) {
        if (pass != m_pass || isFinished()) {
            return;
        }
        if (isStale()) {
            if (isExecuting()) {
                finishWith();
            }
            return;
        }
        if (!reply.result) {
            m_listingState = ListingState::Failed;
            if (m_awaitingListing) {
                m_awaitingListing = false;
                KELVORA_LOG(Logger::LevelWarn,
                            QStringLiteral("Listing failed %1 %2")
                                .arg(description(), reply.requestError.description()));
                retryWithDBError(reply.requestError);
            }
            return;
        }
        m_listing.append(reply.result->entries);
        if (reply.result->hasMore) {
            listFolder(path, reply.result->cursor, pass);
            return;
        }
        m_listingState = ListingState::Loaded;
        if (m_awaitingListing) {
            m_awaitingListing = false;
            listingLoaded();
        }
    };
    if (cursor.isEmpty()) {
        dropbox->listFolder(path, this, handler);
    } else {
        dropbox->listFolderContinue(cursor, this, handler);
    }
}

void FolderSyncPathOperation::listingLoaded() {
    if (isCancelled()) {
        finishIfSyncOperationsAreFinished();
        return;
    }
    // The folder may have been replaced by a link while the listing came, or the Documents
    // folder moved away.
    if (finishIfLocalRootNotSynced()) {
        return;
    }
    if (const platform::Error refused = containmentError()) {
        finishWith(refused);
        return;
    }
    m_schedulingOperations = true;
    hashCandidatesThenSchedule(decisionInput());
}

// Comparison and scheduling -----------------------------------------------------------------

FolderSyncDecision::Input FolderSyncPathOperation::decisionInput() {
    PathController *controller = pathController();
    FolderSyncDecision::Input input;
    input.folderPath = localPath();
    input.folderServerPath = m_filesMetaData ? m_filesMetaData->pathDisplay : QString();
    input.folderLower = m_listingFolderLower;
    input.localRoot = controller->localRoot();
    input.types = PathController::textFileTypes();
    if (ShadowMetadata *folderRecord = shadowMetadata(false)) {
        for (ShadowMetadata *child : folderRecord->children()) {
            if (!child->isDeleted() && isSyncedRecord(child)) {
                input.records.insert(child->normalizedName(),
                                     {recordIsFolder(child), child->lastSyncName(),
                                      child->lastSyncDate(), child->lastSyncHash(),
                                      child->lastSyncID(), child->pathState(), child->clientMTime(),
                                      child->refusedUpload(), child->localStamp()});
            }
        }
    }
    input.localEntries = m_localEntries;
    input.serverEntries = m_listing;
    return input;
}

namespace {

// Below this many bytes the files are read at once: a thread would cost more than it saves.
constexpr qint64 HashedOnTheLoopBytes = 4 << 20;

using ContentHashes = QHash<QString, QString>;

ContentHashes contentHashesOf(const QStringList &paths) {
    ContentHashes hashes;
    for (const QString &path : paths) {
        hashes.insert(path, SyncFiles::contentHash(path));
    }
    return hashes;
}

void fillContentHashes(FolderSyncDecision::Input &input, const ContentHashes &hashes) {
    for (FolderSyncDecision::LocalEntry &entry : input.localEntries) {
        entry.contentHash = hashes.value(entry.path);
    }
}

} // namespace

void FolderSyncPathOperation::hashCandidatesThenSchedule(FolderSyncDecision::Input input) {
    // Only files that may have changed, or may match a server file, are read.
    const QStringList candidates = FolderSyncDecision::pathsToHash(input);
    const QSet<QString> toHash(candidates.cbegin(), candidates.cend());
    qint64 bytes = 0;
    for (const FolderSyncDecision::LocalEntry &entry : std::as_const(input.localEntries)) {
        bytes += toHash.contains(entry.path) ? entry.size : 0;
    }
    if (bytes < HashedOnTheLoopBytes) {
        fillContentHashes(input, contentHashesOf(candidates));
        decideAndSchedule(input);
        return;
    }
    // A large file takes seconds to read: the windows go on answering meanwhile.
    auto *watcher = new QFutureWatcher<ContentHashes>(this);
    connect(watcher, &QFutureWatcher<ContentHashes>::finished, this,
            [this, watcher, input = std::move(input)]() mutable {
                watcher->deleteLater();
                if (isStale()) {
                    finishWith();
                    return;
                }
                if (isCancelled()) {
                    m_schedulingOperations = false;
                    finishIfSyncOperationsAreFinished();
                    return;
                }
                fillContentHashes(input, watcher->result());
                decideAndSchedule(input);
            });
    auto promise = std::make_shared<QPromise<ContentHashes>>();
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, candidates] {
        promise->addResult(contentHashesOf(candidates));
        promise->finish();
    });
}

void FolderSyncPathOperation::decideAndSchedule(const FolderSyncDecision::Input &input) {
    {
        const platform::StageTimes::Scope timed("folder: decide and schedule");
        carryOut(FolderSyncDecision::decide(input));
    }
    m_schedulingOperations = false;
    finishIfSyncOperationsAreFinished();
}

void FolderSyncPathOperation::carryOut(const QList<FolderSyncDecision::Item> &items) {
    using FolderSyncDecision::Action;
    SyncController *sync = syncController();
    QList<PathOperation *> deletes;
    QList<PathOperation *> gets;
    QList<PathOperation *> puts;
    QList<dropbox::Metadata> newServerItems;
    auto operation = [](PathOperation *made, const FolderSyncDecision::Item &item) {
        made->setServerPath(item.serverPath);
        return made;
    };

    for (const FolderSyncDecision::Item &item : items) {
        // What stays of a local item is judged against its record, so that goes first.
        const bool replacedHere = item.action == Action::ReplaceHere && actHere(item);
        applyRecordUpdates(item);
        switch (item.action) {
        case Action::Keep:
        case Action::Forget:
            break;
        case Action::RecordFolder:
            recordFolder(item.localPath, *item.serverEntry);
            break;
        case Action::RecordFile:
            recordFile(item);
            break;
        case Action::Download:
            if (!item.localPath.isNull()) {
                gets.append(
                    operation(new GetPathOperation(item.localPath, *item.serverEntry), item));
            }
            break;
        case Action::CreateHere:
            newServerItems.append(*item.serverEntry);
            break;
        case Action::Upload:
            puts.append(operation(new PutPathOperation(item.localPath, item.expectedRev), item));
            break;
        case Action::DeleteHere:
            deletes.append(deleteHere(item.localPath));
            break;
        case Action::DeleteThere:
            deletes.append(
                operation(new DeletePathOperation(item.localPath, item.serverEntry), item));
            break;
        case Action::MoveAsideHere:
            if (actHere(item) && item.serverEntry) {
                newServerItems.append(*item.serverEntry);
            }
            break;
        case Action::ReplaceHere:
            if (replacedHere) {
                newServerItems.append(*item.serverEntry);
            }
            break;
        case Action::RefuseLink:
            refuseLink(item.localPath);
            break;
        case Action::RefuseName:
            refuseName(*item.serverEntry);
            break;
        case Action::MoveAsideThere:
            if (PathOperation *aside = moveAsideThere(item)) {
                puts.append(aside);
            }
            break;
        case Action::RenameHere:
            renameHere(item);
            break;
        case Action::RenameThere:
            puts.append(
                operation(new RenameServerPathOperation(item.localPath, *item.serverEntry), item));
            break;
        case Action::MoveHere:
            if (!moveHere(item)) {
                // As a name gone there and a new one: what is unchanged here goes, and the new
                // name comes down.
                deletes.append(new DeleteLocalPathOperation(item.localPath));
                newServerItems.append(*item.serverEntry);
            }
            break;
        }
    }

    for (PathOperation *child : std::as_const(deletes)) {
        schedulePathOperation(child, sync->deleteOperationQueue());
    }
    const QString folder = localPath();
    const QString root = pathController()->localRoot();
    for (const dropbox::Metadata &entry : std::as_const(newServerItems)) {
        const QString path = SyncFiles::childPath(folder, lastComponent(entry.pathDisplay), root);
        if (path.isNull()) {
            KELVORA_LOG(Logger::LevelWarn, QStringLiteral("Refusing the server name %1")
                                               .arg(SyncFiles::printableName(entry.pathDisplay)));
        } else if (entry.isFolder()) {
            makeLocalFolder(path, entry);
        } else {
            makePlaceholderAndDownload(path, entry);
        }
    }
    for (PathOperation *child : std::as_const(gets)) {
        schedulePathOperation(child, sync->getOperationQueue());
    }
    sync->saveStateSoon();
    for (PathOperation *child : std::as_const(puts)) {
        schedulePathOperation(child, sync->putOperationQueue());
    }
}

PathOperation *FolderSyncPathOperation::moveAsideThere(const FolderSyncDecision::Item &item) {
    platform::Error error;
    const QString name = lastComponent(item.serverEntry->pathDisplay);
    const QString wanted = SyncFiles::childPath(localPath(), name, pathController()->localRoot());
    const QString aside = wanted.isNull()
                              ? QString()
                              : FileManagerAdditions::conflictPathForPath(wanted, true, &error);
    if (aside.isNull()) {
        KELVORA_LOG(Logger::LevelWarn, QStringLiteral("Not syncing %1: no free name for it (%2)")
                                           .arg(item.serverPath, error.description()));
        return nullptr;
    }
    return new MoveAsideServerPathOperation(aside, *item.serverEntry);
}

void FolderSyncPathOperation::applyRecordUpdates(const FolderSyncDecision::Item &item) {
    PathController *controller = pathController();
    const QString childPath = localPath() + QLatin1Char('/') + item.key;
    if (item.forgetRecord) {
        controller->deleteShadowMetadataForLocalPath(childPath);
        return;
    }
    ShadowMetadata *record = controller->shadowMetadataForLocalPath(childPath, false);
    if (record == nullptr || record->isDeleted()) {
        return;
    }
    if (item.clientMTime) {
        record->setClientMTime(*item.clientMTime);
    }
    if (item.syncedName) {
        record->setLastSyncName(*item.syncedName);
    }
    if (!item.folderID.isEmpty()) {
        record->setLastSyncID(item.folderID);
        record->setLastSyncIsDirectory(true);
    }
    if (item.localStamp) {
        record->setLocalStamp(item.localStamp);
    }
}

bool FolderSyncPathOperation::actHere(const FolderSyncDecision::Item &item) {
    if (item.action == FolderSyncDecision::Action::ReplaceHere) {
        bool removedAll = true;
        pathController()->removeUnchangedItemsAtPath(item.localPath, nullptr, &removedAll);
        if (removedAll) {
            return true;
        }
    }
    return moveAside(item.localPath);
}

bool FolderSyncPathOperation::moveAside(const QString &path) {
    platform::Error error;
    const QString aside = FileManagerAdditions::conflictPathForPath(path, true, &error);
    if (aside.isNull() || !FileManagerAdditions::my_moveItemAtPath(path, aside, &error)) {
        KELVORA_LOG(Logger::LevelError,
                    QStringLiteral("Could not move %1 aside: %2").arg(path, error.description()));
        if (ShadowMetadata *record = pathController()->shadowMetadataForLocalPath(path, true)) {
            record->setPathError(error);
            record->setPathState(PathStateError);
        }
        pathController()->enqueuePathChangedNotification(path, StateChangedPathsKey);
        return false;
    }
    PathController *controller = pathController();
    controller->enqueuePathChangedNotification(QVariantMap{{FromPathKey, path}, {ToPathKey, aside}},
                                               MovedPathsKey);
    m_needsCleanupSync = true;
    return true;
}

bool FolderSyncPathOperation::renameHere(const FolderSyncDecision::Item &item) {
    PathController *controller = pathController();
    const QString renamed =
        SyncFiles::childPath(localPath(), item.newName, controller->localRoot());
    platform::Error error = platform::Error::posix(EINVAL, item.newName);
    if (renamed.isNull() ||
        !FileManagerAdditions::my_moveItemAtPath(item.localPath, renamed, &error)) {
        KELVORA_LOG(Logger::LevelError,
                    QStringLiteral("Could not rename %1 to %2: %3")
                        .arg(item.localPath, item.newName, error.description()));
        if (ShadowMetadata *record =
                controller->shadowMetadataForLocalPath(item.localPath, false)) {
            record->setPathError(error);
            record->setPathState(PathStateError);
        }
        controller->enqueuePathChangedNotification(item.localPath, StateChangedPathsKey);
        return false;
    }
    if (ShadowMetadata *record = controller->shadowMetadataForLocalPath(renamed, false)) {
        record->setLastSyncName(item.newName);
        if (record->pathState() == PathStateError &&
            (record->lastSyncIsDirectory() || record->lastSyncDate().isValid())) {
            // An earlier failure of the rename no longer holds; the contents are judged next.
            record->setPathError({});
            record->setPathState(PathStateSynced);
        }
    }
    controller->enqueuePathChangedNotification(
        QVariantMap{{FromPathKey, item.localPath}, {ToPathKey, renamed}}, MovedPathsKey);
    // The contents are compared under the new name.
    m_needsCleanupSync = true;
    return true;
}

PathOperation *FolderSyncPathOperation::deleteHere(const QString &path) {
    auto *operation = new DeleteLocalPathOperation(path);
    PathController *controller = pathController();
    const ShadowMetadata *record = controller->shadowMetadataForLocalPath(path, false);
    // A file moved there into another folder shows here as gone. Where it matters (a document
    // open in the editor, or changed here since its last sync), the server's tree is searched
    // for it before it goes.
    const bool mayHaveMoved =
        record != nullptr && !record->lastSyncIsDirectory() && record->lastSyncID().isEmpty() &&
        !record->lastSyncHash().isEmpty() && !isPlaceholderState(record->pathState()) &&
        (composed(controller->openFilePath()) == composed(path) ||
         !PathController::fileHoldsSyncedVersion(path, record,
                                                 PathController::ContentCheck::StampOnly));
    if (mayHaveMoved) {
        operation->lookForMoveOfContent(record->lastSyncHash());
    }
    return operation;
}

bool FolderSyncPathOperation::moveHere(const FolderSyncDecision::Item &item) {
    PathController *controller = pathController();
    const QString moved = SyncFiles::childPath(localPath(), item.newName, controller->localRoot());
    platform::Error error = platform::Error::posix(EEXIST, item.newName);
    if (moved.isNull() || SyncFiles::entryExists(moved) ||
        !FileManagerAdditions::my_moveItemAtPath(item.localPath, moved, &error)) {
        KELVORA_LOG(Logger::LevelWarn, QStringLiteral("Could not follow %1 to %2: %3")
                                           .arg(item.localPath, item.newName, error.description()));
        return false;
    }
    controller->moveShadowMetadata(item.localPath, moved);
    if (ShadowMetadata *record = controller->shadowMetadataForLocalPath(moved, false)) {
        record->setLastSyncName(item.newName);
    }
    controller->enqueuePathChangedNotification(
        QVariantMap{{FromPathKey, item.localPath}, {ToPathKey, moved}}, MovedPathsKey);
    if (item.serverEntry->isFolder()) {
        // Its contents are compared under the new name, whether or not a full sync listed it.
        controller->enqueueFolderSyncPathOperationRequest(moved);
    } else {
        m_needsCleanupSync = true;
    }
    return true;
}

void FolderSyncPathOperation::refuseLink(const QString &path) {
    const platform::Error error = platform::Error::posix(
        ELOOP, QCoreApplication::translate("FolderSyncPathOperation",
                                           "The Dropbox folder “%1” cannot come down: a symbolic "
                                           "link has its name here, and links are not synced.")
                   .arg(QFileInfo(path).fileName()));
    PathController *controller = pathController();
    if (ShadowMetadata *record = controller->shadowMetadataForLocalPath(path, true)) {
        record->setPathError(error);
        record->setPathState(PathStateError);
    }
    controller->enqueuePathChangedNotification(path, StateChangedPathsKey);
    KELVORA_LOG(Logger::LevelWarn, error.description());
}

void FolderSyncPathOperation::refuseName(const dropbox::Metadata &entry) {
    const platform::Error error = platform::Error::posix(
        EILSEQ, QCoreApplication::translate("FolderSyncPathOperation",
                                            "“%1” in your Dropbox is not synced: its name holds a "
                                            "control character or a broken character, which no "
                                            "file name here may hold. Rename it in Dropbox to "
                                            "sync it.")
                    .arg(SyncFiles::printableName(lastComponent(entry.pathDisplay))));
    KELVORA_LOG(Logger::LevelWarn, error.description());
    // The folder's row says so until the name is changed (the first refusal of a pass).
    if (m_childSyncError.isNull()) {
        m_childSyncError = error;
    }
}

void FolderSyncPathOperation::refuseLocalName(const QString &decodedName) {
    // Nothing is done under the name it decodes to, which may be another file's.
    const platform::Error error = platform::Error::posix(
        EILSEQ, QCoreApplication::translate("FolderSyncPathOperation",
                                            "“%1” here is not synced: its name is not valid UTF-8 "
                                            "text, which every name in Dropbox is. Rename it to "
                                            "sync it.")
                    .arg(SyncFiles::printableName(decodedName)));
    KELVORA_LOG(Logger::LevelWarn,
                QStringLiteral("%1 (in %2)").arg(error.description(), localPath()));
    // The folder's row says so until the name is changed (the first refusal of a pass).
    if (m_childSyncError.isNull()) {
        m_childSyncError = error;
    }
}

void FolderSyncPathOperation::recordFile(const FolderSyncDecision::Item &item) {
    // The same bytes on both sides: the server's entry is recorded as synced, with the text as
    // the base of later merges, and nothing is transferred.
    const dropbox::Metadata &entry = *item.serverEntry;
    ShadowMetadata *record = pathController()->shadowMetadataForLocalPath(item.localPath, true);
    if (record == nullptr) {
        return;
    }
    QString text;
    if (entry.size <= SyncFiles::MaximumMergeSize) {
        if (const std::optional<QByteArray> bytes = SyncFiles::readFile(item.localPath)) {
            text = StringAdditions::decodeText(*bytes);
        }
    }
    record->setLastSyncName(QFileInfo(item.localPath).fileName());
    record->setLastSyncHash(entry.contentHash);
    record->setClientMTime(entry.clientModified);
    record->setLastSyncDate(entry.serverModified);
    record->setLastSyncIsDirectory(false);
    record->setLastSyncText(text);
    record->setLocalStamp(item.localStamp);
    record->setPathError({});
    record->setPathState(PathStateSynced);
    pathController()->enqueuePathChangedNotification(item.localPath, StateChangedPathsKey);
}

void FolderSyncPathOperation::recordFolder(const QString &path, const dropbox::Metadata &entry) {
    ShadowMetadata *record = pathController()->shadowMetadataForLocalPath(path, true);
    if (record == nullptr) {
        return;
    }
    // The local name: where the server's differs in letter case, the next pass gives it to the
    // local folder.
    record->setLastSyncName(QFileInfo(path).fileName());
    record->setLastSyncIsDirectory(true);
    if (!entry.id.isEmpty()) {
        record->setLastSyncID(entry.id);
    }
    record->setPathError({});
    record->setPathState(PathStateSynced);
    pathController()->enqueuePathChangedNotification(path, StateChangedPathsKey);
}

bool FolderSyncPathOperation::makeLocalFolder(const QString &path, const dropbox::Metadata &entry) {
    PathController *controller = pathController();
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir()) {
        const platform::Error error = platform::Error::posix(EACCES, path);
        if (ShadowMetadata *record = controller->shadowMetadataForLocalPath(path, true)) {
            record->setPathError(error);
            record->setPathState(PathStateError);
        }
        controller->enqueuePathChangedNotification(path, StateChangedPathsKey);
        KELVORA_LOG(Logger::LevelError,
                    QStringLiteral("Should never get to this error %1").arg(error.description()));
        return false;
    }
    controller->enqueuePathChangedNotification(path, CreatedPathsKey);
    recordFolder(path, entry);
    return true;
}

void FolderSyncPathOperation::makePlaceholderAndDownload(const QString &path,
                                                         const dropbox::Metadata &entry) {
    const platform::StageTimes::Scope timed("folder: placeholders");
    PathController *controller = pathController();
    ShadowMetadata *record = controller->shadowMetadataForLocalPath(path, true);
    if (SyncFiles::entryExists(path) || !QDir().mkpath(QFileInfo(path).path())) {
        schedulePathOperation(new GetPathOperation(path, entry),
                              syncController()->getOperationQueue());
        return;
    }
    platform::Error error;
    // Made in its place, not flushed: the record that says "placeholder" is saved after a flush
    // of the whole disk, and a placeholder lost before that is made again by the next pass.
    if (!SyncFiles::createPlaceholder(path, entry.serverModified, &error)) {
        if (record != nullptr) {
            record->setPathError(error);
            record->setPathState(PathStateError);
        }
        controller->enqueuePathChangedNotification(path, StateChangedPathsKey);
        KELVORA_LOG(Logger::LevelError,
                    QStringLiteral("Should never get to this error %1").arg(error.description()));
        return;
    }
    controller->enqueuePathChangedNotification(path, CreatedPathsKey);
    if (record != nullptr) {
        record->setLastSyncName(QFileInfo(path).fileName());
        record->setLastSyncIsDirectory(false);
        record->setPathState(PathStateTemporaryPlaceholder);
    }
    schedulePathOperation(new GetPathOperation(path, entry), syncController()->getOperationQueue());
}

// Children ----------------------------------------------------------------------------------

void FolderSyncPathOperation::schedulePathOperation(PathOperation *operation,
                                                    platform::OperationQueue *queue) {
    operation->setSyncController(syncController());
    operation->setFolderSyncPathOperation(this);
    m_pathOperations.insert(operation);
    // A child deleted unfinished (its queue went away) is no longer waited for.
    connect(operation, &QObject::destroyed, this,
            [this, operation] { m_pathOperations.remove(operation); });
    queue->addOperation(operation);
}

void FolderSyncPathOperation::pathOperationFinished(PathOperation *operation) {
    if (operation == this) {
        return;
    }
    Q_ASSERT_X(m_pathOperations.contains(operation), "FolderSyncPathOperation",
               "a child that was not scheduled here");
    if (!m_pathOperations.remove(operation)) {
        return;
    }
    PathController *controller = pathController();
    if (m_childSyncError.isNull() && controller != nullptr && !isStale()) {
        const ShadowMetadata *record =
            controller->shadowMetadataForLocalPath(operation->localPath(), false);
        if (record != nullptr && !record->isDeleted() && !record->pathError().isNull() &&
            record->pathState() != PathStateSynced) {
            m_childSyncError = record->pathError();
        }
    }
    operation->setFolderSyncPathOperation(nullptr);
    finishIfSyncOperationsAreFinished();
}

void FolderSyncPathOperation::finishIfSyncOperationsAreFinished() {
    if (!m_pathOperations.isEmpty() || m_schedulingOperations || isFinished()) {
        return;
    }
    if (m_needsCleanupSync && !isCancelled() && !isStale() &&
        m_cleanupPasses < MaximumCleanupPasses) {
        ++m_cleanupPasses;
        m_childSyncError = {};
        m_needsCleanupSync = false;
        main();
        return;
    }
    finishWith(m_childSyncError);
}
