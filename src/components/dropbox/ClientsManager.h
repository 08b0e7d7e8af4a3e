#pragma once

#include "components/dropbox/Credentials.h"
#include "components/dropbox/DownloadLimits.h"
#include "components/dropbox/Endpoints.h"
#include "components/dropbox/OAuthResult.h"
#include "components/dropbox/TokenStore.h"
#include "platform/Error.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace platform {
class Keychain;
}

namespace dropbox {

class AuthorizationFlow;
class TokenService;
class UserClient;

// Entry point of the Dropbox client: set up once with the app key, it holds the authorised
// client while an account is linked, runs the link flow in the user's browser, turns the
// redirect into tokens kept in the keychain, and unlinks.
//
// The link flow opens the authorisation page through the open-URL handler that the application
// sets (this library links no GUI). When the handler cannot open it (no browser), the flow goes
// on waiting, and the application shows the user the address to open by hand until the link ends
// or the user cancels it (cancelAuthorization()). The browser returns to a one-shot listener on
// 127.0.0.1, which emits redirectURLReceived(); the application passes that URL, like every
// incoming URL, to handleRedirectURL().
//
// An authorisation that may be stored but cannot be read (a locked keyring, a Secret Service not
// running yet, a read error) is never taken for none: the account stays linked as far as the
// user is concerned, with no client until it can be read (storedLinkUnreadable()); nothing stored
// is removed or written over meanwhile, no link flow starts, and it is read again whenever the
// keychain may answer differently (platform::KeychainAccess::changed()). Once it was read,
// DropboxStoredLinkReadNotification is posted.
class ClientsManager : public QObject {
    Q_OBJECT

public:
    // True when the page was handed to a browser.
    using OpenURLHandler = std::function<bool(const QUrl &)>;
    using RedirectCompletion = std::function<void(const OAuthResult &)>;

    // An abandoned link flow stops listening after this long.
    static constexpr int AuthorizationTimeoutMs = 15 * 60 * 1000;

    explicit ClientsManager(platform::Keychain &keychain, QObject *parent = nullptr);
    ~ClientsManager() override;

    // The app key of this build; the environment variable KELVORA_DROPBOX_APP_KEY overrides it.
    static QString appKeyFromBuildSettings();
    // What linking says without an app key.
    static inline const QString NoAppKeyMessage = QStringLiteral(
        "This build of Kelvora cannot link to Dropbox: it was made without a Dropbox app key. "
        "Kelvora's README explains how to give it one, under “Linking to Dropbox”.");

    // Once, before any other use: takes the app key and the server addresses (from the
    // environment) and restores the stored authorisation.
    void setupWithAppKey(const QString &appKey);
    const QString &appKey() const { return m_appKey; }

    // The client of the linked account, or nullptr. Ask again for each request: unlinking
    // deletes it.
    UserClient *authorizedClient() const;

    // Why the stored authorisation cannot be read now (null when it can, or none is stored),
    // and the line that tells the user.
    const platform::Error &storedLinkUnreadable() const { return m_storedLinkUnreadable; }
    QString storedLinkUnreadableMessage() const;

    void setOpenURLHandler(OpenURLHandler handler) { m_openURL = std::move(handler); }

    // The limits of every download, for the client of this link and of later ones.
    void setDownloadLimits(const DownloadLimits &limits);

    // Starts the link flow (replacing one that is waiting) and opens the authorisation page.
    bool authorize(platform::Error *error = nullptr);
    bool isAuthorizing() const;
    // The waiting link flow's page (empty when none waits), and whether a browser took it.
    QUrl authorizationPageURL() const;
    bool isAuthorizationPageOpened() const { return isAuthorizing() && m_pageOpened; }
    // Ends the waiting link flow: its listener closes, and no later redirect links.
    void cancelAuthorization();

    // False (no result) when url is not the redirect of the waiting link flow. Otherwise true;
    // when url carries the flow's state, completion is called later, on the main thread, with
    // success (the account is linked), cancel (the user declined) or error. A redirect with
    // another state (or none) is ignored, without a completion: the flow goes on waiting.
    bool handleRedirectURL(const QUrl &url, RedirectCompletion completion);

    // Revokes the token (best effort), forgets it in the keychain, ends a waiting link flow and
    // drops the client; its requests in flight end with a Cancelled request error.
    void unlinkAndResetClients();

Q_SIGNALS:
    void redirectURLReceived(const QUrl &url);

private:
    void exchangeCode(const QString &code, AuthorizationFlow *flow, RedirectCompletion completion);
    void linked(const Credentials &credentials);
    // Reads the stored authorisation; links when one is found, waits when it cannot be read.
    void readStoredLink();
    void dropClient();
    void endFlow();
    void complete(const RedirectCompletion &completion, const OAuthResult &result);

    TokenStore m_tokenStore;
    QNetworkAccessManager *m_network;
    TokenService *m_tokenService;
    Endpoints m_endpoints;
    DownloadLimits m_downloadLimits;
    QString m_appKey;
    bool m_setUp = false;
    QPointer<UserClient> m_client;
    QPointer<AuthorizationFlow> m_flow;
    OpenURLHandler m_openURL;
    bool m_pageOpened = false;
    quint64 m_linkGeneration = 0;
    platform::Error m_storedLinkUnreadable;
};

// Posted (no sender) when a stored authorisation that could not be read has been read after all:
// the account is linked again, or was found to hold none.
inline const QString DropboxStoredLinkReadNotification =
    QStringLiteral("DropboxStoredLinkReadNotification");

} // namespace dropbox
