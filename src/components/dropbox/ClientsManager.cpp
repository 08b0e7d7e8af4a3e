#include "components/dropbox/ClientsManager.h"

#include "components/dropbox/AuthorizationFlow.h"
#include "components/dropbox/Credentials.h"
#include "components/dropbox/Logging.h"
#include "components/dropbox/RequestError.h"
#include "components/dropbox/TokenService.h"
#include "components/dropbox/UserClient.h"
#include "platform/Keychain.h"
#include "platform/KeychainAccess.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QUrlQuery>

#ifndef KELVORA_DROPBOX_APP_KEY_DEFAULT
#define KELVORA_DROPBOX_APP_KEY_DEFAULT ""
#endif

namespace dropbox {

namespace {

OAuthResult failure(OAuthResult::Kind kind, const QString &description) {
    OAuthResult result;
    result.kind = kind;
    result.error = requestError(RequestErrorCode::Unauthorized, description);
    return result;
}

} // namespace

ClientsManager::ClientsManager(platform::Keychain &keychain, QObject *parent)
    : QObject(parent)
    , m_tokenStore(keychain)
    , m_network(new QNetworkAccessManager(this))
    , m_tokenService(new TokenService(m_network, this)) {
    connect(&platform::KeychainAccess::shared(), &platform::KeychainAccess::changed, this, [this] {
        if (m_storedLinkUnreadable)
            readStoredLink();
    });
}

ClientsManager::~ClientsManager() {
    delete m_client; // its requests end before the network they use
}

QString ClientsManager::appKeyFromBuildSettings() {
    const QString fromEnvironment = qEnvironmentVariable("KELVORA_DROPBOX_APP_KEY");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    return QStringLiteral(KELVORA_DROPBOX_APP_KEY_DEFAULT);
}

void ClientsManager::setupWithAppKey(const QString &appKey) {
    Q_ASSERT_X(!m_setUp, "ClientsManager", "set up twice");
    m_setUp = true;
    m_appKey = appKey;
    m_endpoints = Endpoints::fromEnvironment();
    if (m_endpoints.error()) {
        qCWarning(lcDropbox).noquote() << m_endpoints.error().description();
    }
    m_tokenService->setEndpoints(m_endpoints);
    m_tokenService->setAppKey(appKey);

    readStoredLink();
    // The keyring is asked to unlock once; the link comes back by itself when it answers.
    if (m_storedLinkUnreadable.code() == platform::KeychainLockedError) {
        platform::KeychainAccess::shared().requestUnlock(TokenStore::service(),
                                                         TokenStore::AccessTokenAccount);
    }
}

void ClientsManager::readStoredLink() {
    platform::Error error;
    const Credentials stored = m_tokenStore.load(&error);
    if (error && m_tokenStore.mayHoldTokens()) {
        if (!m_storedLinkUnreadable) {
            qCWarning(lcDropbox).noquote()
                << "the Dropbox authorisation cannot be read yet:" << error.description();
            platform::KeychainAccess::shared().startWaiting(this);
        }
        m_storedLinkUnreadable = error;
        return;
    }
    if (error) {
        qCWarning(lcDropbox).noquote()
            << "the Dropbox authorisation could not be read:" << error.description();
    }
    const bool waited = bool(m_storedLinkUnreadable);
    m_storedLinkUnreadable = platform::Error();
    if (!stored.isEmpty()) {
        linked(stored);
    }
    if (waited) {
        platform::KeychainAccess::shared().stopWaiting(this);
        platform::NotificationCenter::defaultCenter().post(DropboxStoredLinkReadNotification);
    }
}

QString ClientsManager::storedLinkUnreadableMessage() const {
    if (!m_storedLinkUnreadable) {
        return {};
    }
    switch (m_storedLinkUnreadable.code()) {
    case platform::KeychainLockedError:
        return QCoreApplication::translate(
            "ClientsManager", "Your keyring is locked, so Kelvora cannot reach your Dropbox "
                              "account. Syncing starts again once the keyring is unlocked.");
    case platform::KeychainUnavailableError:
        return QCoreApplication::translate(
            "ClientsManager", "The keyring is not running yet, so Kelvora cannot reach your "
                              "Dropbox account. Syncing starts again once the keyring answers.");
    default:
        return QCoreApplication::translate(
            "ClientsManager", "The keyring could not be read, so Kelvora cannot reach your "
                              "Dropbox account. Kelvora tries again.");
    }
}

bool ClientsManager::authorize(platform::Error *error) {
    // A new link would write over the one that cannot be read now.
    if (m_storedLinkUnreadable) {
        platform::Error::assign(
            error, requestError(RequestErrorCode::Configuration, storedLinkUnreadableMessage()));
        return false;
    }
    if (m_appKey.isEmpty()) {
        platform::Error::assign(error,
                                requestError(RequestErrorCode::Configuration, NoAppKeyMessage));
        return false;
    }
    if (m_endpoints.error()) {
        platform::Error::assign(error, m_endpoints.error());
        return false;
    }
    if (!m_openURL) {
        platform::Error::assign(
            error,
            requestError(RequestErrorCode::Configuration,
                         QStringLiteral("Kelvora cannot open the Dropbox page in a browser.")));
        return false;
    }
    endFlow();
    auto *flow = new AuthorizationFlow(this);
    if (!flow->start(m_endpoints.authorizeUrl(), m_appKey, error)) {
        delete flow;
        return false;
    }
    m_flow = flow;
    connect(flow, &AuthorizationFlow::redirectReceived, this, &ClientsManager::redirectURLReceived);
    QTimer::singleShot(AuthorizationTimeoutMs, flow, [this, flow] {
        if (m_flow == flow) {
            endFlow();
        }
    });
    m_pageOpened = m_openURL(flow->authorizeUrl());
    if (!m_pageOpened) {
        qCWarning(lcDropbox) << "no browser took the Dropbox authorisation page; waiting for it "
                                "to be opened by hand";
    }
    return true;
}

QUrl ClientsManager::authorizationPageURL() const {
    return m_flow ? m_flow->authorizeUrl() : QUrl();
}

void ClientsManager::cancelAuthorization() {
    endFlow();
}

UserClient *ClientsManager::authorizedClient() const {
    return m_client;
}

bool ClientsManager::isAuthorizing() const {
    return !m_flow.isNull();
}

bool ClientsManager::handleRedirectURL(const QUrl &url, RedirectCompletion completion) {
    if (!m_flow || !m_flow->isRedirect(url)) {
        return false;
    }
    const QUrlQuery query(url);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    if (state.isEmpty() || state != m_flow->state()) {
        // Not the answer to this flow's request (anyone can hand Kelvora a URL): the flow goes on
        // waiting for its own.
        qCWarning(lcDropbox) << "ignored a Dropbox redirect that does not carry the link "
                                "request's state";
        return true;
    }
    AuthorizationFlow *flow = m_flow;
    m_flow = nullptr; // one redirect per flow, whatever it holds
    flow->deleteLater();

    const QString errorCode = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (errorCode == QLatin1String("access_denied")) {
        complete(completion, failure(OAuthResult::Kind::Cancel,
                                     QStringLiteral("Linking to Dropbox was declined.")));
    } else if (!errorCode.isEmpty() || code.isEmpty()) {
        const QString detail =
            query.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
        complete(completion,
                 failure(OAuthResult::Kind::Error,
                         QStringLiteral("Dropbox could not link the account%1.")
                             .arg(detail.isEmpty() ? QString() : QStringLiteral(": ") + detail)));
    } else {
        exchangeCode(code, flow, std::move(completion));
    }
    return true;
}

void ClientsManager::exchangeCode(const QString &code, AuthorizationFlow *flow,
                                  RedirectCompletion completion) {
    const quint64 generation = m_linkGeneration;
    const QPointer<ClientsManager> self(this);
    m_tokenService->exchangeCode(
        code, flow->codeVerifier(), flow->redirectUri(),
        [self, generation, completion](const Credentials &credentials,
                                       const platform::Error &error) {
            if (!self) {
                return;
            }
            if (generation != self->m_linkGeneration) {
                self->complete(completion,
                               failure(OAuthResult::Kind::Cancel,
                                       QStringLiteral("Dropbox was unlinked meanwhile.")));
                return;
            }
            OAuthResult result;
            if (error) {
                result.error = error;
            } else if (platform::Error saveError;
                       !self->m_tokenStore.save(credentials, &saveError)) {
                self->m_tokenStore.clear();
                result.error = saveError;
            } else {
                self->linked(credentials);
                result.kind = OAuthResult::Kind::Success;
                result.accountId = credentials.accountId;
            }
            self->complete(completion, result);
        });
}

void ClientsManager::setDownloadLimits(const DownloadLimits &limits) {
    m_downloadLimits = limits;
    if (m_client) {
        m_client->setDownloadLimits(limits);
    }
}

void ClientsManager::linked(const Credentials &credentials) {
    dropClient();
    m_client =
        new UserClient(m_network, m_tokenService, &m_tokenStore, m_endpoints, credentials, this);
    m_client->setDownloadLimits(m_downloadLimits);
}

void ClientsManager::unlinkAndResetClients() {
    ++m_linkGeneration;
    endFlow();
    if (m_client) {
        m_tokenService->revoke(m_client->credentials().accessToken);
    }
    dropClient();
    platform::Error error;
    if (!m_tokenStore.clear(&error)) {
        qCWarning(lcDropbox).noquote()
            << "the Dropbox authorisation could not be removed from the keychain:"
            << error.description();
    }
}

void ClientsManager::dropClient() {
    if (m_client) {
        UserClient *client = m_client;
        m_client = nullptr;
        client->cancelAllRequests();
        client->deleteLater();
    }
}

void ClientsManager::endFlow() {
    if (m_flow) {
        delete m_flow;
        m_flow = nullptr;
    }
}

void ClientsManager::complete(const RedirectCompletion &completion, const OAuthResult &result) {
    if (!result.succeeded()) {
        qCWarning(lcDropbox).noquote() << "link failed:" << result.error.description();
    }
    QMetaObject::invokeMethod(
        this, [completion, result] { completion(result); }, Qt::QueuedConnection);
}

} // namespace dropbox
