#pragma once

#include "settings/DropboxAccount.h"

#include <QPointer>

#include <functional>

class PathController;
class SyncController;

namespace dropbox {
class ClientsManager;
}

// The Dropbox account of a document store: its path controller, the sync controller that works
// for it and the process's Dropbox client.
class StoreDropboxAccount : public DropboxAccount {
public:
    // The store is looked up at each use (it may not exist yet, or go away). Without clients the
    // process's Dropbox client serves.
    explicit StoreDropboxAccount(std::function<PathController *()> pathController,
                                 dropbox::ClientsManager *clients = nullptr);

    bool isLinked() const override;
    QString linkUnreadableMessage() const override;
    QString serverRoot() const override;
    void setServerRoot(const QString &folderName) override;
    bool authorize(platform::Error *error = nullptr) override;
    QUrl authorizationPageToOpenByHand() const override;
    void cancelAuthorization() override;
    void unlinkAndResetClients() override;
    void unlink(bool resetClient) override;
    void beginFullSync(shell::WindowHost *askedFrom) override;

private:
    SyncController *syncController() const;
    dropbox::ClientsManager &clients() const;

    std::function<PathController *()> m_pathController;
    dropbox::ClientsManager *m_clients;
};
