#pragma once

#include "platform/Error.h"

#include <QObject>
#include <QString>
#include <QUrl>

namespace dropbox {

class RedirectListener;

// One run of the desktop link flow: OAuth 2 authorisation code with PKCE (S256) and offline
// access, returning through a loopback listener. Holds the code verifier and the state that the
// redirect must carry back.
class AuthorizationFlow : public QObject {
    Q_OBJECT

public:
    explicit AuthorizationFlow(QObject *parent = nullptr);
    ~AuthorizationFlow() override;

    // Starts the listener and makes the page address to open in the browser.
    bool start(const QUrl &authorizeEndpoint, const QString &appKey,
               platform::Error *error = nullptr);

    const QUrl &authorizeUrl() const { return m_authorizeUrl; }
    QUrl redirectUri() const;
    const QString &codeVerifier() const { return m_codeVerifier; }
    const QString &state() const { return m_state; }

    // Whether url is this flow's redirect address (whatever its query).
    bool isRedirect(const QUrl &url) const;

    static QString makeCodeVerifier();
    static QString codeChallenge(const QString &verifier);

Q_SIGNALS:
    void redirectReceived(const QUrl &url);

private:
    RedirectListener *m_listener;
    QUrl m_redirectUri;
    QUrl m_authorizeUrl;
    QString m_codeVerifier;
    QString m_state;
};

} // namespace dropbox
