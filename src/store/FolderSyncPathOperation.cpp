#include "store/FolderSyncPathOperation.h"

#include "components/dropbox/RouteError.h"
#include "components/dropbox/UserClient.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/Logger.h"
#include "shell/support/StringAdditions.h"
#include "store/DeleteLocalPathOperation.h"
#include "store/DeletePathOperation.h"
#include "store/GetPathOperation.h"
#include "store/PathController.h"
#include "store/PathOrder.h"
#include "store/PutPathOperation.h"
#include "store/ShadowMetadata.h"
#include "store/SyncController.h"
#include "store/SyncFiles.h"
#include "store/SyncPresenter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <dirent.h>

namespace {

QString composed(const QString &text) {
    return text.normalized(QString::NormalizationForm_C);
}

QString key(const QString &name) {
    return StringAdditions::normalizedDropboxPath(name);
}

QString extensionOf(const QString &name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

QString lastComponent(const QString &path) {
    return path.section(QLatin1Char('/'), -1);
}

QString parentOfLower(const QString &pathLower) {
    const qsizetype slash = pathLower.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QString(QLatin1String("")) : pathLower.left(slash);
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
    : PathOperation(composed(localPath), std::nullopt) {
    setSyncController(controller);
}

FolderSyncPathOperation::~FolderSyncPathOperation() = default;

FolderSyncPathOperation *FolderSyncPathOperation::folderSyncPathOperation() const {
    return nullptr;
}

bool FolderSyncPathOperation::validateLocalPath() {
    PathController *controller = pathController();
    if (controller != nullptr &&
        StringAdditions::isPathEqualOrInsideFolder(localPath(), controller->localRoot())) {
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
        syncController()->saveStateNow();
    }
    PathController *controller = pathController();
    if (controller != nullptr && (!wasFinished || !m_operationStarted)) {
        platform::NotificationCenter::defaultCenter().post(EndingFolderSyncNotification, controller,
                                                           {{PathKey, localPath()}});
    }
}

// Pass -----------------------------------------------------------------------------------------

void FolderSyncPathOperation::main() {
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
    updatePathActivity(PathActivityFetching);
    const QString serverPath = pathController()->localPathToServer(localPath());
    ++m_pass;
    m_listing.clear();
    m_listingState = ListingState::Loading;
    m_awaitingListing = false;
    listFolder(serverPath == u"/" ? QString(QLatin1String("")) : serverPath, {}, m_pass);
    if (serverPath == u"/") {
        // The whole account is linked: its root has no entry of its own.
        dropbox::Metadata root;
        root.kind = dropbox::Metadata::Kind::Folder;
        metadataLoaded(root);
        return;
    }
    dropbox->getMetadata(serverPath, this, [this](const dropbox::Reply<dropbox::Metadata> &reply) {
        if (isStale()) {
            finishWith();
        } else if (reply.result) {
            metadataLoaded(*reply.result);
        } else {
            metadataFailed(reply.routeError, reply.requestError);
        }
    });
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
            folderDeletedOnServer();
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

void FolderSyncPathOperation::folderDeletedOnServer() {
    PathController *controller = pathController();
    bool removedAll = true;
    controller->removeUnchangedItemsAtPath(localPath(), nullptr, &removedAll);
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
    const QString serverPath = pathController()->localPathToServer(localPath());
    dropbox->createFolder(
        serverPath, false, this,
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
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists()) {
        return true; // counts as empty
    }
    DIR *directory = ::opendir(QFile::encodeName(folder).constData());
    if (directory == nullptr) {
        platform::Error::assign(error, platform::Error::posix(errno, folder));
        return false;
    }
    ::closedir(directory);
    const QSet<QString> types = PathController::textFileTypes();
    const ShadowMetadata *folderRecord = shadowMetadata(false);
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a < b; });
    for (const QString &rawName : names) {
        const QString path = folder + QLatin1Char('/') + rawName;
        const QFileInfo info(path);
        const bool isFolder = info.isDir() && !info.isSymLink();
        const QString name = composed(rawName);
        if (!isFolder && !types.contains(extensionOf(name))) {
            continue;
        }
        const QString n = key(name);
        if (m_localEntries.contains(n)) {
            // Two entries share one key: the one synced under its name keeps it.
            const ShadowMetadata *record = nullptr;
            if (folderRecord != nullptr) {
                for (const ShadowMetadata *child : folderRecord->children()) {
                    if (child->normalizedName() == n) {
                        record = child;
                    }
                }
            }
            if (record == nullptr || composed(record->lastSyncName()) != name) {
                KELVORA_LOG(
                    Logger::LevelWarn,
                    QStringLiteral("Not syncing %1: another entry has the same name").arg(path));
                continue;
            }
        }
        m_localEntries.insert(n, LocalEntry{name, path, isFolder});
    }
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
            finishWith();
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
    m_schedulingOperations = true;
    compareAndSchedule();
    m_schedulingOperations = false;
    finishIfSyncOperationsAreFinished();
}

// Comparison and scheduling -----------------------------------------------------------------

void FolderSyncPathOperation::compareAndSchedule() {
    PathController *controller = pathController();
    SyncController *sync = syncController();
    const QString folder = localPath();
    const QString root = controller->localRoot();
    const QSet<QString> types = PathController::textFileTypes();

    QHash<QString, ShadowMetadata *> records;
    if (ShadowMetadata *folderRecord = shadowMetadata(false)) {
        for (ShadowMetadata *child : folderRecord->children()) {
            if (!child->isDeleted()) {
                records.insert(child->normalizedName(), child);
            }
        }
    }

    QHash<QString, dropbox::Metadata> server;
    for (const dropbox::Metadata &entry : std::as_const(m_listing)) {
        const QString name = lastComponent(entry.pathDisplay);
        if (entry.isDeleted() || !SyncFiles::isAcceptableName(name) ||
            parentOfLower(entry.pathLower) != m_listingFolderLower) {
            continue;
        }
        if (!entry.isFolder() && !types.contains(extensionOf(name))) {
            continue;
        }
        const QString n = key(name);
        if (!server.contains(n)) {
            server.insert(n, entry);
        }
    }

    QSet<QString> names;
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        names.insert(it.key());
    }
    for (auto it = m_localEntries.cbegin(); it != m_localEntries.cend(); ++it) {
        names.insert(it.key());
    }
    for (auto it = server.cbegin(); it != server.cend(); ++it) {
        names.insert(it.key());
    }
    QStringList ordered(names.cbegin(), names.cend());
    std::sort(ordered.begin(), ordered.end(), [](const QString &a, const QString &b) {
        const int order = sortInPathOrder(a, b);
        return order != 0 ? order < 0 : a < b;
    });

    QList<PathOperation *> deletes;
    QList<PathOperation *> gets;
    QList<PathOperation *> puts;
    QList<std::pair<QString, dropbox::Metadata>> newServerItems;

    auto serverItemPath = [&](const dropbox::Metadata &entry) {
        return SyncFiles::childPath(folder, lastComponent(entry.pathDisplay), root);
    };
    auto forget = [&](const QString &n, ShadowMetadata *record) {
        if (record != nullptr && !record->isDeleted()) {
            controller->deleteShadowMetadataForLocalPath(
                folder + QLatin1Char('/') +
                (record->lastSyncName().isEmpty() ? n : record->lastSyncName()));
        }
    };

    for (const QString &n : std::as_const(ordered)) {
        ShadowMetadata *record = records.value(n);
        if (record != nullptr && !isSyncedRecord(record)) {
            record = nullptr;
        }
        const bool hasLocal = m_localEntries.contains(n);
        const LocalEntry local = m_localEntries.value(n);
        const bool hasServer = server.contains(n);
        const dropbox::Metadata entry = server.value(n);

        if (record == nullptr) {
            if (hasLocal && hasServer) {
                if (local.isFolder && entry.isFolder()) {
                    recordFolder(local.path, entry);
                } else if (!local.isFolder && entry.isFile()) {
                    gets.append(new GetPathOperation(local.path, entry));
                } else if (moveAside(local.path)) {
                    newServerItems.append({n, entry});
                }
            } else if (hasLocal) {
                puts.append(new PutPathOperation(local.path));
            } else if (hasServer) {
                newServerItems.append({n, entry});
            }
            continue;
        }

        const bool wasFolder = recordIsFolder(record);
        if (hasServer && entry.isFile()) {
            record->setClientMTime(entry.clientModified);
        }
        const bool serverKindChanged = hasServer && entry.isFolder() != wasFolder;
        const bool localKindChanged = hasLocal && local.isFolder != wasFolder;

        if (serverKindChanged) {
            if (hasLocal && local.isFolder == entry.isFolder()) {
                // Both sides made the same change of kind: as if new on both sides.
                forget(n, record);
                if (local.isFolder) {
                    recordFolder(local.path, entry);
                } else {
                    gets.append(new GetPathOperation(local.path, entry));
                }
                continue;
            }
            if (hasLocal) {
                bool removedAll = true;
                controller->removeUnchangedItemsAtPath(local.path, nullptr, &removedAll);
                if (!removedAll && !moveAside(local.path)) {
                    continue;
                }
            }
            forget(n, record);
            newServerItems.append({n, entry});
            continue;
        }

        if (!hasServer) {
            if (!hasLocal) {
                forget(n, record);
            } else if (localKindChanged) {
                forget(n, record);
                puts.append(new PutPathOperation(local.path));
            } else {
                deletes.append(new DeleteLocalPathOperation(local.path));
            }
            continue;
        }

        const bool placeholder = isPlaceholderState(record->pathState());
        const bool neverSynced = !record->lastSyncDate().isValid();
        const bool serverChanged =
            entry.isFile() &&
            (neverSynced || entry.serverModified != record->lastSyncDate() ||
             (!record->lastSyncHash().isEmpty() && record->lastSyncHash() != entry.contentHash));

        if (!hasLocal) {
            if (entry.isFile() && (serverChanged || placeholder)) {
                // Changed on the server since the local copy was deleted: the change wins.
                const QString path = serverItemPath(entry);
                if (!path.isNull()) {
                    gets.append(new GetPathOperation(path, entry));
                }
            } else {
                deletes.append(new DeletePathOperation(
                    folder + QLatin1Char('/') +
                        (record->lastSyncName().isEmpty() ? n : record->lastSyncName()),
                    entry));
            }
            continue;
        }

        if (localKindChanged) {
            if (serverChanged) {
                if (moveAside(local.path)) {
                    forget(n, record);
                    newServerItems.append({n, entry});
                }
            } else {
                deletes.append(new DeletePathOperation(local.path, entry));
            }
            continue;
        }

        if (local.isFolder) {
            record->setLastSyncName(entry.name);
            if (record->lastSyncID().isEmpty() && !entry.id.isEmpty()) {
                record->setLastSyncID(entry.id);
                record->setLastSyncIsDirectory(true);
            }
            continue;
        }

        const bool localChanged =
            !placeholder && !(record->pathState() == PathStateError && neverSynced) &&
            !SyncFiles::hasModificationDate(local.path, record->lastSyncDate());
        if (serverChanged) {
            // Download first; a merged result is uploaded by the cleanup pass.
            gets.append(new GetPathOperation(local.path, entry));
        } else if (localChanged || (placeholder && QFileInfo(local.path).size() > 0)) {
            puts.append(new PutPathOperation(local.path, entry.rev));
        }
    }

    for (PathOperation *operation : std::as_const(deletes)) {
        schedulePathOperation(operation, sync->deleteOperationQueue());
    }
    for (const auto &[n, entry] : std::as_const(newServerItems)) {
        const QString path = serverItemPath(entry);
        if (path.isNull()) {
            KELVORA_LOG(Logger::LevelWarn,
                        QStringLiteral("Refusing the server name %1").arg(entry.pathDisplay));
            continue;
        }
        if (entry.isFolder()) {
            makeLocalFolder(path, entry);
        } else {
            makePlaceholderAndDownload(path, entry);
        }
    }
    for (PathOperation *operation : std::as_const(gets)) {
        schedulePathOperation(operation, sync->getOperationQueue());
    }
    sync->saveStateNow();
    for (PathOperation *operation : std::as_const(puts)) {
        schedulePathOperation(operation, sync->putOperationQueue());
    }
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

void FolderSyncPathOperation::recordFolder(const QString &path, const dropbox::Metadata &entry) {
    ShadowMetadata *record = pathController()->shadowMetadataForLocalPath(path, true);
    if (record == nullptr) {
        return;
    }
    record->setLastSyncName(entry.name);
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
    PathController *controller = pathController();
    ShadowMetadata *record = controller->shadowMetadataForLocalPath(path, true);
    if (SyncFiles::entryExists(path) || !QDir().mkpath(QFileInfo(path).path())) {
        schedulePathOperation(new GetPathOperation(path, entry),
                              syncController()->getOperationQueue());
        return;
    }
    platform::Error error;
    if (!SyncFiles::writeNewFile(path, {}, &error) ||
        !SyncFiles::setModificationDate(path, entry.serverModified, &error)) {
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
