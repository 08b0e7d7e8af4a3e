#include "settings/StoreDropboxAccount.h"

#include "components/dropbox/ClientsManager.h"
#include "store/PathController.h"
#include "store/SyncController.h"

StoreDropboxAccount::StoreDropboxAccount(std::function<PathController *()> pathController)
    : m_pathController(std::move(pathController)) {}

SyncController *StoreDropboxAccount::syncController() const {
    PathController *controller = m_pathController ? m_pathController() : nullptr;
    return controller
               ? controller->findChild<SyncController *>(QString(), Qt::FindDirectChildrenOnly)
               : nullptr;
}

bool StoreDropboxAccount::isLinked() const {
    if (SyncController *sync = syncController())
        return sync->isLinked();
    return PathController::dropboxClientsManager().authorizedClient() != nullptr;
}

QString StoreDropboxAccount::serverRoot() const {
    PathController *controller = m_pathController ? m_pathController() : nullptr;
    return controller ? controller->serverRoot() : QString();
}

void StoreDropboxAccount::setServerRoot(const QString &folderName) {
    if (isLinked())
        return;
    if (PathController *controller = m_pathController ? m_pathController() : nullptr)
        controller->setServerRoot(folderName);
}

bool StoreDropboxAccount::authorize(platform::Error *error) {
    return PathController::dropboxClientsManager().authorize(error);
}

void StoreDropboxAccount::unlinkAndResetClients() {
    PathController::dropboxClientsManager().unlinkAndResetClients();
}

void StoreDropboxAccount::unlink(bool resetClient) {
    if (SyncController *sync = syncController())
        sync->unlink(resetClient);
    else if (resetClient)
        unlinkAndResetClients();
}

void StoreDropboxAccount::beginFullSync() {
    if (SyncController *sync = syncController())
        sync->beginFullSync();
}
