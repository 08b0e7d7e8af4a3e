#pragma once

#include "platform/Error.h"

#include <QString>
#include <QUrl>

namespace dropbox {

// Where the client sends its requests: the API host (RPC routes and OAuth token calls), the
// content host (upload and download) and the authorisation pages. The real Dropbox hosts unless
// KELVORA_DROPBOX_API_URL, KELVORA_DROPBOX_CONTENT_URL or KELVORA_DROPBOX_AUTH_URL name other
// base URLs. A base URL must use https; plain http is accepted for loopback addresses only, so
// that tokens never travel in the clear.
class Endpoints {
public:
    Endpoints(); // the real hosts
    static Endpoints fromEnvironment();

    // Non-null when a configured base URL was refused; requests then fail with this error.
    const platform::Error &error() const { return m_error; }

    QUrl apiUrl(const QString &route) const;     // <api>/2/<route>
    QUrl contentUrl(const QString &route) const; // <content>/2/<route>
    QUrl tokenUrl() const;                       // <api>/oauth2/token
    QUrl authorizeUrl() const;                   // <auth>/oauth2/authorize

    static bool isAcceptableBase(const QUrl &url);
    static bool isLoopbackHost(const QString &host);

private:
    static QUrl joined(const QUrl &base, const QString &path);
    void useVariable(const char *name, QUrl *base);

    QUrl m_api;
    QUrl m_content;
    QUrl m_auth;
    platform::Error m_error;
};

} // namespace dropbox
