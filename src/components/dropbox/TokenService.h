#pragma once

#include "components/dropbox/Credentials.h"
#include "components/dropbox/Endpoints.h"
#include "platform/Error.h"

#include <QObject>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace dropbox {

// The OAuth 2 token calls of a desktop application (no client secret): trading an authorisation
// code (with its PKCE verifier) for tokens, refreshing the access token and revoking it.
class TokenService : public QObject {
    Q_OBJECT

public:
    using TokenHandler = std::function<void(const Credentials &, const platform::Error &)>;

    TokenService(QNetworkAccessManager *network, QObject *parent = nullptr);

    void setEndpoints(const Endpoints &endpoints) { m_endpoints = endpoints; }
    void setAppKey(const QString &appKey) { m_appKey = appKey; }
    const QString &appKey() const { return m_appKey; }

    void exchangeCode(const QString &code, const QString &codeVerifier, const QUrl &redirectUri,
                      TokenHandler handler);
    // The refreshed credentials keep refreshToken when the server sends no new one.
    void refresh(const QString &refreshToken, TokenHandler handler);
    // Best effort: nothing is reported.
    void revoke(const QString &accessToken);

private:
    void postForm(const QList<std::pair<QString, QString>> &fields, const QString &refreshToken,
                  TokenHandler handler);
    static Credentials credentialsFromReply(QNetworkReply *reply, const QString &refreshToken,
                                            platform::Error *error);

    QNetworkAccessManager *m_network;
    Endpoints m_endpoints;
    QString m_appKey;
};

} // namespace dropbox
