#pragma once

#include "platform/Error.h"

#include <QString>
#include <QUrl>

namespace shell {
class WindowHost;
}

// The Dropbox side of the document store as the Dropbox settings screen drives it: the link
// state, the server folder, linking through the browser, unlinking and the full sync.
class DropboxAccount {
public:
    virtual ~DropboxAccount() = default;

    virtual bool isLinked() const = 0;
    // While an account may be linked but its link cannot be read (a locked keyring): the line
    // that says so. Empty otherwise.
    virtual QString linkUnreadableMessage() const { return {}; }
    virtual QString serverRoot() const = 0;
    // Only while not linked: the cleaned folder becomes the server root.
    virtual void setServerRoot(const QString &folderName) = 0;
    // Starts the link flow in the browser; false with the error when it cannot start.
    virtual bool authorize(platform::Error *error = nullptr) = 0;
    // The page of the waiting link flow when no browser took it (the user opens it by hand),
    // else empty.
    virtual QUrl authorizationPageToOpenByHand() const { return {}; }
    // Ends the waiting link flow.
    virtual void cancelAuthorization() {}
    // Forgets the account in the Dropbox client.
    virtual void unlinkAndResetClients() = 0;
    // Forgets the link in the store: stops the sync, removes what is unchanged since its last
    // sync and empties the shadow store; with resetClient also unlinks the client.
    virtual void unlink(bool resetClient) = 0;
    // The full sync, whose alerts show in the window asked from.
    virtual void beginFullSync(shell::WindowHost *askedFrom) = 0;
};
