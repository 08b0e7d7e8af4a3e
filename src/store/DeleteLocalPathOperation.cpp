#include "store/DeleteLocalPathOperation.h"

#include "components/dropbox/UserClient.h"
#include "shell/support/Logger.h"
#include "shell/support/StringAdditions.h"
#include "store/PathController.h"
#include "store/ShadowMetadata.h"
#include "store/SyncFiles.h"
#include "store/SyncedNames.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

DeleteLocalPathOperation::DeleteLocalPathOperation(const QString &localPath,
                                                   const std::optional<dropbox::Metadata> &entry)
    : PathOperation(localPath, entry) {}

void DeleteLocalPathOperation::main() {
    if (m_movedContentHash.isEmpty()) {
        deleteLocalPath();
        return;
    }
    if (clientToStart() == nullptr) {
        return;
    }
    m_tree.clear();
    listServerTree({});
}

void DeleteLocalPathOperation::listServerTree(const QString &cursor) {
    auto handler = [this](const dropbox::Reply<dropbox::ListFolderResult> &reply) {
        if (isStale() || isCancelled()) {
            finishWith();
            return;
        }
        if (reply.routeError) {
            deleteLocalPath();
            return;
        }
        if (!reply.result) {
            // Not knowing where the file went, nothing is removed yet.
            retryWithDBError(reply.requestError);
            return;
        }
        m_tree.append(reply.result->entries);
        if (reply.result->hasMore) {
            listServerTree(reply.result->cursor);
            return;
        }
        const std::optional<dropbox::Metadata> moved = movedEntry();
        if (!moved || !followFileMovedThere(*moved)) {
            deleteLocalPath();
        }
    };
    if (!cursor.isEmpty()) {
        client()->listFolderContinue(cursor, this, handler);
        return;
    }
    const QString root = pathController()->serverRoot();
    client()->listFolder(root == u"/" ? QString(QLatin1String("")) : root, true, this, handler);
}

std::optional<dropbox::Metadata> DeleteLocalPathOperation::movedEntry() {
    const ShadowMetadata *record = shadowMetadata(false);
    if (record == nullptr) {
        return std::nullopt;
    }
    const QSet<QString> types = PathController::textFileTypes();
    std::optional<dropbox::Metadata> found;
    for (const dropbox::Metadata &entry : m_tree) {
        // The very version last synced here: its content, and its server date, which a move
        // keeps. A twin of the same text written at another time is another document.
        if (!entry.isFile() || entry.contentHash != m_movedContentHash ||
            entry.serverModified != record->lastSyncDate() ||
            !SyncFiles::isAcceptableName(entry.name) ||
            !SyncedNames::isSyncedName(entry.name, false, types)) {
            continue;
        }
        // Two of that content: which one it became cannot be told.
        if (found) {
            return std::nullopt;
        }
        found = entry;
    }
    return found;
}

bool DeleteLocalPathOperation::followFileMovedThere(const dropbox::Metadata &entry) {
    PathController *controller = pathController();
    const QString root = controller->localRoot();
    const QString wanted = controller->serverPathToLocal(entry.pathDisplay);
    const QString target = wanted.isNull() ? QString() : SyncFiles::onDiskPath(wanted, root);
    const QString folder = QFileInfo(target).path();
    if (!target.isNull() && controller->localPathToNormalized(target) ==
                                controller->localPathToNormalized(localPath())) {
        // The tree still has it here: nothing goes.
        finishWith();
        return true;
    }
    if (target.isNull() || !QFileInfo(folder).isDir() ||
        SyncFiles::folderContainmentError(folder, root) || !SyncFiles::fileStamp(localPath()) ||
        SyncFiles::isSymbolicLink(localPath())) {
        return false;
    }
    if (SyncFiles::entryExists(target)) {
        // Only a copy of it that came down there already gives way.
        const ShadowMetadata *copy = controller->shadowMetadataForLocalPath(target, false);
        if (SyncFiles::isSymbolicLink(target) || !QFileInfo(target).isFile() || copy == nullptr ||
            copy->lastSyncHash() != m_movedContentHash ||
            !PathController::fileHoldsSyncedVersion(target, copy,
                                                    PathController::ContentCheck::StampOnly)) {
            return false;
        }
    }
    if (std::rename(QFile::encodeName(localPath()).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        KELVORA_LOG(Logger::LevelWarn,
                    QStringLiteral("Could not follow %1 to %2").arg(localPath(), target));
        return false;
    }
    controller->moveShadowMetadata(localPath(), target);
    if (ShadowMetadata *record = controller->shadowMetadataForLocalPath(target, false)) {
        record->setLastSyncName(QFileInfo(target).fileName());
    }
    controller->enqueuePathChangedNotification(
        QVariantMap{{FromPathKey, localPath()}, {ToPathKey, target}}, MovedPathsKey);
    // Its contents are compared where it is now.
    controller->enqueueFolderSyncPathOperationRequest(folder);
    m_createShadowMetadataOnFinish = false;
    finishWith();
    return true;
}
