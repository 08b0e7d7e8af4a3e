#include "components/dropbox/TokenService.h"

#include "components/dropbox/ReplyStatus.h"
#include "components/dropbox/RequestError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace dropbox {

TokenService::TokenService(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network) {}

void TokenService::exchangeCode(const QString &code, const QString &codeVerifier,
                                const QUrl &redirectUri, TokenHandler handler) {
    postForm({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
              {QStringLiteral("code"), code},
              {QStringLiteral("client_id"), m_appKey},
              {QStringLiteral("code_verifier"), codeVerifier},
              {QStringLiteral("redirect_uri"), redirectUri.toString(QUrl::FullyEncoded)}},
             QString(), std::move(handler));
}

void TokenService::refresh(const QString &refreshToken, TokenHandler handler) {
    postForm({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
              {QStringLiteral("refresh_token"), refreshToken},
              {QStringLiteral("client_id"), m_appKey}},
             refreshToken, std::move(handler));
}

void TokenService::revoke(const QString &accessToken) {
    if (m_endpoints.error() || accessToken.isEmpty()) {
        return;
    }
    QNetworkRequest request(m_endpoints.apiUrl(QStringLiteral("auth/token/revoke")));
    ReplyStatus::prepare(&request);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = m_network->post(request, QByteArrayLiteral("null"));
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

void TokenService::postForm(const QList<std::pair<QString, QString>> &fields,
                            const QString &refreshToken, TokenHandler handler) {
    if (m_endpoints.error()) {
        const platform::Error error = m_endpoints.error();
        QMetaObject::invokeMethod(
            this, [handler, error] { handler({}, error); }, Qt::QueuedConnection);
        return;
    }
    QByteArray body;
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty()) {
            body += '&';
        }
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    QNetworkRequest request(m_endpoints.tokenUrl());
    ReplyStatus::prepare(&request);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = m_network->post(request, body);
    connect(reply, &QNetworkReply::finished, this, [reply, refreshToken, handler] {
        reply->deleteLater();
        platform::Error error;
        const Credentials credentials = credentialsFromReply(reply, refreshToken, &error);
        handler(credentials, error);
    });
}

Credentials TokenService::credentialsFromReply(QNetworkReply *reply, const QString &refreshToken,
                                               platform::Error *error) {
    const QByteArray body = reply->readAll();
    const int status = ReplyStatus::httpStatus(reply);
    if (status == 400 || status == 401) {
        // invalid_grant and the like: the code or refresh token is no longer accepted.
        const QString reason =
            QJsonDocument::fromJson(body).object().value(QLatin1String("error")).toString();
        platform::Error::assign(
            error, requestError(
                       RequestErrorCode::Unauthorized,
                       QStringLiteral("Dropbox refused the authorisation%1. Link the "
                                      "account again.")
                           .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)),
                       {{HttpStatusKey, status}}));
        return {};
    }
    const platform::Error failure = ReplyStatus::failure(reply, body);
    if (failure) {
        platform::Error::assign(error, failure);
        return {};
    }
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    Credentials credentials;
    credentials.accessToken = object.value(QLatin1String("access_token")).toString();
    credentials.refreshToken = object.value(QLatin1String("refresh_token")).toString(refreshToken);
    credentials.accountId = object.value(QLatin1String("account_id")).toString();
    const QString tokenType = object.value(QLatin1String("token_type")).toString();
    const double expiresIn = object.value(QLatin1String("expires_in")).toDouble(-1);
    if (credentials.accessToken.isEmpty() ||
        (!tokenType.isEmpty() &&
         tokenType.compare(QLatin1String("bearer"), Qt::CaseInsensitive) != 0)) {
        platform::Error::assign(
            error, requestError(RequestErrorCode::MalformedReply,
                                QStringLiteral("Dropbox sent no usable access token.")));
        return {};
    }
    if (expiresIn >= 0) {
        credentials.expiresAt = QDateTime::currentDateTimeUtc().addSecs(qint64(expiresIn));
    }
    return credentials;
}

} // namespace dropbox
