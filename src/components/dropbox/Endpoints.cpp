#include "components/dropbox/Endpoints.h"

#include "components/dropbox/RequestError.h"

#include <QHostAddress>

namespace dropbox {

Endpoints::Endpoints()
    : m_api(QStringLiteral("https://api.dropboxapi.com"))
    , m_content(QStringLiteral("https://content.dropboxapi.com"))
    , m_auth(QStringLiteral("https://www.dropbox.com")) {}

Endpoints Endpoints::fromEnvironment() {
    Endpoints endpoints;
    endpoints.useVariable("KELVORA_DROPBOX_API_URL", &endpoints.m_api);
    endpoints.useVariable("KELVORA_DROPBOX_CONTENT_URL", &endpoints.m_content);
    endpoints.useVariable("KELVORA_DROPBOX_AUTH_URL", &endpoints.m_auth);
    return endpoints;
}

void Endpoints::useVariable(const char *name, QUrl *base) {
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty()) {
        return;
    }
    const QUrl url(value, QUrl::StrictMode);
    if (!isAcceptableBase(url)) {
        m_error = requestError(
            RequestErrorCode::Configuration,
            QStringLiteral("%1 must be an https URL (plain http only for 127.0.0.1, ::1 or "
                           "localhost) without query or user name.")
                .arg(QLatin1String(name)));
        return;
    }
    *base = url;
}

bool Endpoints::isLoopbackHost(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool Endpoints::isAcceptableBase(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return true;
    }
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

QUrl Endpoints::joined(const QUrl &base, const QString &path) {
    QUrl url = base;
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/'))) {
        basePath.chop(1);
    }
    url.setPath(basePath + path);
    return url;
}

QUrl Endpoints::apiUrl(const QString &route) const {
    return joined(m_api, QStringLiteral("/2/") + route);
}

QUrl Endpoints::contentUrl(const QString &route) const {
    return joined(m_content, QStringLiteral("/2/") + route);
}

QUrl Endpoints::tokenUrl() const {
    return joined(m_api, QStringLiteral("/oauth2/token"));
}

QUrl Endpoints::authorizeUrl() const {
    return joined(m_auth, QStringLiteral("/oauth2/authorize"));
}

} // namespace dropbox
