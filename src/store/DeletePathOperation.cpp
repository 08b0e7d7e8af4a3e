#include "store/DeletePathOperation.h"

#include "components/dropbox/RouteError.h"
#include "components/dropbox/UserClient.h"
#include "shell/support/Logger.h"
#include "store/PathController.h"
#include "store/ShadowMetadata.h"
#include "store/SyncController.h"
#include "store/SyncFiles.h"

#include <QHash>

#include <algorithm>

namespace {

QStringList componentsOf(const QString &path) {
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool isInside(const QString &pathLower, const QString &folderLower) {
    const QStringList path = componentsOf(pathLower);
    const QStringList folder = componentsOf(folderLower);
    return path.size() > folder.size() && path.mid(0, folder.size()) == folder;
}

} // namespace

DeletePathOperation::DeletePathOperation(const QString &localPath,
                                         const std::optional<dropbox::Metadata> &entry)
    : PathOperation(localPath, entry) {}

void DeletePathOperation::main() {
    if (isStale() || isCancelled()) {
        finishWith();
        return;
    }
    if (finishIfUnreachable()) {
        return;
    }
    if (!validateLocalPath()) {
        return;
    }
    if (client() == nullptr) {
        finishWith(unreachableError());
        return;
    }
    const QString path = serverPath();
    const ShadowMetadata *record = shadowMetadata(false);
    const bool isFolder = m_filesMetaData ? m_filesMetaData->isFolder()
                                          : record != nullptr && (record->lastSyncIsDirectory() ||
                                                                  !record->lastSyncID().isEmpty());
    if (isFolder) {
        m_listing.clear();
        listFolder(path, {});
    } else {
        deleteFile(path, m_filesMetaData ? m_filesMetaData->rev : QString());
    }
}

void DeletePathOperation::deleteFile(const QString &serverPath, const QString &rev) {
    client()->deletePath(
        serverPath, rev, this, [this](const dropbox::Reply<dropbox::Metadata> &reply) {
            if (isStale()) {
                finishWith();
            } else if (reply.result) {
                m_filesMetaData = *reply.result;
                deletedMethod();
            } else if (reply.routeError &&
                       reply.routeError->is(QStringLiteral("path_lookup/not_found"))) {
                // Gone already, or moved away meanwhile: the parent's next pass looks again.
                requestCleanupPass();
                deletedMethod();
            } else if (reply.routeError &&
                       reply.routeError->is(QStringLiteral("path_write/conflict"))) {
                KELVORA_LOG(
                    Logger::LevelInfo,
                    QStringLiteral("Changed on the server, not deleted %1").arg(description()));
                keepServerItem();
            } else if (reply.routeError) {
                finishWith(routeFailure(*reply.routeError));
            } else {
                retryWithDBError(reply.requestError);
            }
        });
}

// Folders ----------------------------------------------------------------------------------

void DeletePathOperation::listFolder(const QString &serverPath, const QString &cursor) {
    auto handler = [this, serverPath](const dropbox::Reply<dropbox::ListFolderResult> &reply) {
        if (isStale()) {
            finishWith();
            return;
        }
        if (!reply.result) {
            if (reply.routeError && reply.routeError->is(QStringLiteral("path/not_found"))) {
                deletedMethod();
            } else if (reply.routeError &&
                       reply.routeError->is(QStringLiteral("path/not_folder"))) {
                keepServerItem();
            } else if (reply.routeError) {
                finishWith(routeFailure(*reply.routeError));
            } else {
                retryWithDBError(reply.requestError);
            }
            return;
        }
        m_listing.append(reply.result->entries);
        if (reply.result->hasMore) {
            listFolder(serverPath, reply.result->cursor);
        } else {
            folderListed();
        }
    };
    if (cursor.isEmpty()) {
        client()->listFolder(serverPath, true, this, handler);
    } else {
        client()->listFolderContinue(cursor, this, handler);
    }
}

bool DeletePathOperation::isKnown(const dropbox::Metadata &entry,
                                  const QString &folderLower) const {
    const QStringList display = componentsOf(entry.pathDisplay);
    const int depth = int(componentsOf(folderLower).size());
    if (!isInside(entry.pathLower, folderLower) || display.size() <= depth) {
        return false;
    }
    QString path = localPath();
    for (const QString &name : display.mid(depth)) {
        if (!SyncFiles::isAcceptableName(name)) {
            return false;
        }
        path += QLatin1Char('/') + name;
    }
    const ShadowMetadata *record = pathController()->shadowMetadataForLocalPath(path, false);
    if (record == nullptr || record->isDeleted()) {
        return false;
    }
    if (entry.isFolder()) {
        return (record->lastSyncIsDirectory() || !record->lastSyncID().isEmpty()) &&
               (record->lastSyncID().isEmpty() || record->lastSyncID() == entry.id);
    }
    return entry.isFile() && !record->lastSyncIsDirectory() && record->lastSyncDate().isValid() &&
           record->lastSyncDate() == entry.serverModified &&
           (record->lastSyncHash().isEmpty() || entry.contentHash.isEmpty() ||
            record->lastSyncHash() == entry.contentHash);
}

void DeletePathOperation::folderListed() {
    // The folder as the server spells it: the reconciliation's entry, else the listing's own
    // entry for the folder, which leads a recursive listing.
    QString folderLower =
        m_filesMetaData && m_filesMetaData->isFolder() ? m_filesMetaData->pathLower : QString();
    if (folderLower.isEmpty()) {
        for (const dropbox::Metadata &entry : std::as_const(m_listing)) {
            if (entry.isFolder() &&
                (folderLower.isEmpty() || entry.pathLower.size() < folderLower.size())) {
                folderLower = entry.pathLower;
            }
        }
    }
    QList<dropbox::Metadata> below;
    for (const dropbox::Metadata &entry : std::as_const(m_listing)) {
        if (!entry.isDeleted() && entry.pathLower != folderLower) {
            below.append(entry);
        }
    }
    std::sort(below.begin(), below.end(),
              [](const dropbox::Metadata &a, const dropbox::Metadata &b) {
                  return componentsOf(a.pathLower) < componentsOf(b.pathLower);
              });

    // A folder can go whole when it and everything below it are known; a folder made anew
    // under the same name by another device is not.
    const ShadowMetadata *record = shadowMetadata(false);
    const bool sameFolder = record == nullptr || record->lastSyncID().isEmpty() ||
                            !m_filesMetaData || m_filesMetaData->id.isEmpty() ||
                            record->lastSyncID() == m_filesMetaData->id;
    QHash<QString, bool> wholeFolderKnown{{folderLower, !folderLower.isEmpty() && sameFolder}};
    QHash<QString, bool> known;
    for (const dropbox::Metadata &entry : std::as_const(below)) {
        const bool entryKnown = !folderLower.isEmpty() && isKnown(entry, folderLower);
        known.insert(entry.pathLower, entryKnown);
        if (entry.isFolder()) {
            wholeFolderKnown.insert(entry.pathLower, entryKnown);
        }
        if (!entryKnown) {
            for (auto it = wholeFolderKnown.begin(); it != wholeFolderKnown.end(); ++it) {
                if (it.key() == folderLower || isInside(entry.pathLower, it.key())) {
                    it.value() = false;
                }
            }
        }
    }
    if (wholeFolderKnown.value(folderLower)) {
        deleteFile(serverPath(), {});
        return;
    }

    QList<Deletion> deletions;
    QStringList deletedFolders;
    for (const dropbox::Metadata &entry : std::as_const(below)) {
        const bool insideDeleted =
            std::any_of(deletedFolders.cbegin(), deletedFolders.cend(),
                        [&](const QString &folder) { return isInside(entry.pathLower, folder); });
        if (insideDeleted || !known.value(entry.pathLower)) {
            continue;
        }
        if (entry.isFolder() && wholeFolderKnown.value(entry.pathLower)) {
            deletedFolders.append(entry.pathLower);
            deletions.append({entry.pathLower, QString()});
        } else if (entry.isFile()) {
            deletions.append({entry.pathLower, entry.rev});
        }
    }
    KELVORA_LOG(Logger::LevelInfo,
                QStringLiteral("Server folder holds items this device has not synced; deleting "
                               "%1 known items of %2")
                    .arg(deletions.size())
                    .arg(description()));
    deleteWhatIsKnown(deletions);
}

void DeletePathOperation::deleteWhatIsKnown(const QList<Deletion> &deletions) {
    if (deletions.isEmpty()) {
        keepServerItem();
        return;
    }
    m_deletionsPending = int(deletions.size());
    m_deletionFailed = false;
    m_deletionRequestError = {};
    for (const Deletion &deletion : deletions) {
        client()->deletePath(deletion.serverPath, deletion.parentRev, this,
                             [this](const dropbox::Reply<dropbox::Metadata> &reply) {
                                 if (!reply.result && !reply.routeError) {
                                     m_deletionFailed = true;
                                     m_deletionRequestError = reply.requestError;
                                 }
                                 // Route errors (gone already, changed meanwhile, not writable)
                                 // leave the item as the server has it.
                                 if (--m_deletionsPending > 0) {
                                     return;
                                 }
                                 if (isStale()) {
                                     finishWith();
                                 } else if (m_deletionFailed) {
                                     // Another attempt lists the folder again and deletes what is
                                     // still known.
                                     retryWithDBError(m_deletionRequestError);
                                 } else {
                                     keepServerItem();
                                 }
                             });
    }
}

// Ends -------------------------------------------------------------------------------------

void DeletePathOperation::deletedMethod() {
    pathController()->deleteShadowMetadataForLocalPath(localPath());
    m_createShadowMetadataOnFinish = false;
    if (SyncFiles::entryExists(localPath())) {
        // Something of another kind took the name locally: it goes up in the cleanup pass.
        requestCleanupPass();
    }
    finishWith();
}

void DeletePathOperation::keepServerItem() {
    pathController()->deleteShadowMetadataForLocalPath(localPath());
    m_createShadowMetadataOnFinish = false;
    m_filesMetaData.reset();
    requestCleanupPass();
    finishWith();
}
