#include "components/dropbox/AuthorizationFlow.h"

#include "components/dropbox/RedirectListener.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace dropbox {

namespace {

QByteArray randomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator *generator = QRandomGenerator::system();
    for (char &byte : bytes) {
        byte = char(generator->bounded(256));
    }
    return bytes;
}

QString base64Url(const QByteArray &bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

AuthorizationFlow::AuthorizationFlow(QObject *parent)
    : QObject(parent)
    , m_listener(new RedirectListener(this)) {
    connect(m_listener, &RedirectListener::redirectReceived, this,
            &AuthorizationFlow::redirectReceived);
}

AuthorizationFlow::~AuthorizationFlow() = default;

QString AuthorizationFlow::makeCodeVerifier() {
    // 48 random bytes give 64 characters of [A-Za-z0-9-_].
    return base64Url(randomBytes(48));
}

QString AuthorizationFlow::codeChallenge(const QString &verifier) {
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

bool AuthorizationFlow::start(const QUrl &authorizeEndpoint, const QString &appKey,
                              platform::Error *error) {
    if (!m_listener->listen(error)) {
        return false;
    }
    m_redirectUri = m_listener->redirectUri();
    m_codeVerifier = makeCodeVerifier();
    m_state = base64Url(randomBytes(24));
    m_listener->setExpectedState(m_state);

    const std::pair<const char *, QString> fields[] = {
        {"client_id", appKey},
        {"response_type", QStringLiteral("code")},
        {"code_challenge", codeChallenge(m_codeVerifier)},
        {"code_challenge_method", QStringLiteral("S256")},
        {"token_access_type", QStringLiteral("offline")},
        {"redirect_uri", m_redirectUri.toString(QUrl::FullyEncoded)},
        {"state", m_state},
    };
    QByteArray query;
    for (const auto &[name, value] : fields) {
        if (!query.isEmpty()) {
            query += '&';
        }
        query += QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
    }
    m_authorizeUrl = authorizeEndpoint;
    m_authorizeUrl.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return true;
}

QUrl AuthorizationFlow::redirectUri() const {
    return m_redirectUri;
}

bool AuthorizationFlow::isRedirect(const QUrl &url) const {
    return m_redirectUri.isValid() && url.scheme() == m_redirectUri.scheme() &&
           url.host() == m_redirectUri.host() && url.port() == m_redirectUri.port() &&
           url.path() == m_redirectUri.path();
}

} // namespace dropbox
