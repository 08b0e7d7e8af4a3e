#include "store/DeletePathOperation.h"

#include "components/dropbox/RouteError.h"
#include "components/dropbox/UserClient.h"
#include "shell/support/Logger.h"
#include "store/PathController.h"
#include "store/SyncController.h"
#include "store/SyncFiles.h"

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
    dropbox::UserClient *dropbox = client();
    if (dropbox == nullptr) {
        finishWith(unreachableError());
        return;
    }
    dropbox->deletePath(pathController()->localPathToServer(localPath()), this,
                        [this](const dropbox::Reply<dropbox::Metadata> &reply) {
                            if (isStale()) {
                                finishWith();
                            } else if (reply.result) {
                                m_filesMetaData = *reply.result;
                                deletedMethod();
                            } else if (reply.routeError && reply.routeError->is(QStringLiteral(
                                                               "path_lookup/not_found"))) {
                                // Gone already: the goal is reached.
                                deletedMethod();
                            } else if (reply.routeError) {
                                finishWith(routeFailure(*reply.routeError));
                            } else {
                                retryWithDBError(reply.requestError);
                            }
                        });
}

void DeletePathOperation::deletedMethod() {
    pathController()->deleteShadowMetadataForLocalPath(localPath());
    m_createShadowMetadataOnFinish = false;
    if (SyncFiles::entryExists(localPath())) {
        // Something of another kind took the name locally: it goes up in the cleanup pass.
        requestCleanupPass();
    }
    finishWith();
}
