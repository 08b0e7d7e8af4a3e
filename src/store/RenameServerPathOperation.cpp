#include "store/RenameServerPathOperation.h"

#include "components/dropbox/RouteError.h"
#include "components/dropbox/UserClient.h"
#include "shell/support/Logger.h"
#include "store/PathController.h"
#include "store/ShadowMetadata.h"

#include <QFileInfo>

RenameServerPathOperation::RenameServerPathOperation(const QString &localPath,
                                                     const dropbox::Metadata &entry)
    : PathOperation(localPath, std::nullopt) {
    setServerPath(entry.pathDisplay);
    m_createShadowMetadataOnFinish = false;
}

void RenameServerPathOperation::main() {
    dropbox::UserClient *dropbox = clientToStart();
    if (dropbox == nullptr) {
        return;
    }
    updatePathActivity(PathActivitySending);
    const QString from = serverPath();
    const QString to =
        from.left(from.lastIndexOf(QLatin1Char('/')) + 1) + QFileInfo(localPath()).fileName();
    dropbox->moveItem(
        from, to, false, this, [this](const dropbox::Reply<dropbox::Metadata> &reply) {
            if (isStale()) {
                finishWith();
            } else if (reply.result) {
                renamed(*reply.result);
            } else if (reply.routeError &&
                       reply.routeError->is(QStringLiteral("from_lookup/not_found"))) {
                finishWith(); // gone meanwhile: the next pass sees what is there
            } else if (reply.routeError) {
                finishWith(routeFailure(*reply.routeError));
            } else {
                retryWithDBError(reply.requestError);
            }
        });
}

void RenameServerPathOperation::renamed(const dropbox::Metadata &entry) {
    if (ShadowMetadata *record = shadowMetadata(false); record != nullptr && !record->isDeleted()) {
        record->setLastSyncName(entry.isFolder() ? entry.name : QFileInfo(localPath()).fileName());
        if (record->pathState() == PathStateError &&
            (record->lastSyncIsDirectory() || record->lastSyncDate().isValid())) {
            // An earlier refusal of the rename no longer holds; the contents are judged next.
            record->setPathError({});
            record->setPathState(PathStateSynced);
        }
        pathController()->enqueuePathChangedNotification(localPath(), StateChangedPathsKey);
    }
    requestCleanupPass(); // the contents are compared under the new name
    finishWith();
}
