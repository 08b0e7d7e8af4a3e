#include "settings/StoreDropboxAccount.h"

#include "components/dropbox/ClientsManager.h"
#include "shell/ApplicationController.h"
#include "shell/PathServices.h"
#include "store/PathController.h"
#include "store/SyncController.h"

StoreDropboxAccount::StoreDropboxAccount(std::function<PathController *()> pathController,
                                         dropbox::ClientsManager *clients)
    : m_pathController(std::move(pathController))
    , m_clients(clients) {}

dropbox::ClientsManager &StoreDropboxAccount::clients() const {
    return m_clients ? *m_clients : PathController::dropboxClientsManager();
}

SyncController *StoreDropboxAccount::syncController() const {
    return SyncController::of(m_pathController ? m_pathController() : nullptr);
}

bool StoreDropboxAccount::isLinked() const {
    if (SyncController *sync = syncController())
        return sync->isLinked();
    return clients().authorizedClient() != nullptr;
}

QString StoreDropboxAccount::linkUnreadableMessage() const {
    return isLinked() ? QString() : clients().storedLinkUnreadableMessage();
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
    return clients().authorize(error);
}

QUrl StoreDropboxAccount::authorizationPageToOpenByHand() const {
    const dropbox::ClientsManager &manager = clients();
    if (!manager.isAuthorizing() || manager.isAuthorizationPageOpened())
        return {};
    return manager.authorizationPageURL();
}

void StoreDropboxAccount::cancelAuthorization() {
    clients().cancelAuthorization();
}

void StoreDropboxAccount::unlinkAndResetClients() {
    clients().unlinkAndResetClients();
}

void StoreDropboxAccount::unlink(bool resetClient) {
    if (SyncController *sync = syncController())
        sync->unlink(resetClient);
    else if (resetClient)
        unlinkAndResetClients();
}

void StoreDropboxAccount::beginFullSync(shell::WindowHost *askedFrom) {
    // The application's path controller shows the sync's alerts in the window asked from.
    shell::ApplicationController *application = shell::ApplicationController::shared();
    if (shell::PathServices *services = application ? application->pathController() : nullptr) {
        services->beginFullSync(askedFrom);
        return;
    }
    if (SyncController *sync = syncController())
        sync->beginFullSync(SyncController::FullSyncAlert::Progress);
}
