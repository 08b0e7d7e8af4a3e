#include "components/dropbox/ReplyStatus.h"

#include "components/dropbox/RequestError.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace dropbox::ReplyStatus {

namespace {

int retryAfter(const QNetworkReply *reply) {
    const QByteArray value = reply->rawHeader("Retry-After").trimmed();
    if (value.isEmpty()) {
        return -1;
    }
    bool isNumber = false;
    const int seconds = value.toInt(&isNumber);
    if (isNumber) {
        return qMax(0, seconds);
    }
    const QDateTime date = QDateTime::fromString(QString::fromLatin1(value), Qt::RFC2822Date);
    if (date.isValid()) {
        return int(qMax<qint64>(0, QDateTime::currentDateTimeUtc().secsTo(date)));
    }
    return -1;
}

QString shortText(const QByteArray &body) {
    QString text = QString::fromUtf8(body.left(300)).simplified();
    return text.isEmpty() ? QStringLiteral("no details") : text;
}

} // namespace

void prepare(QNetworkRequest *request) {
    request->setTransferTimeout(TransferTimeoutMs);
    request->setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::ManualRedirectPolicy);
}

int httpStatus(const QNetworkReply *reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

platform::Error failure(const QNetworkReply *reply, const QByteArray &body) {
    const int status = httpStatus(reply);
    if (status == 0 ||
        (status >= 200 && status < 300 && reply->error() != QNetworkReply::NoError)) {
        if (reply->error() == QNetworkReply::OperationCanceledError) {
            return requestError(RequestErrorCode::Cancelled,
                                QStringLiteral("The Dropbox request was cancelled."));
        }
        return requestError(
            RequestErrorCode::Network,
            QStringLiteral("Dropbox could not be reached: %1").arg(reply->errorString()),
            {{QStringLiteral("networkError"), int(reply->error())}});
    }
    const QVariantMap info{{HttpStatusKey, status}};
    if (status >= 200 && status < 300) {
        return {};
    }
    if (status == 400) {
        return requestError(RequestErrorCode::BadRequest,
                            QStringLiteral("Dropbox refused the request: %1").arg(shortText(body)),
                            info);
    }
    if (status == 401) {
        return requestError(RequestErrorCode::Unauthorized,
                            QStringLiteral("Dropbox no longer accepts this device's authorisation. "
                                           "Link the account again."),
                            info);
    }
    if (status == 429) {
        QVariantMap rateInfo = info;
        rateInfo.insert(RetryAfterKey, retryAfter(reply));
        return requestError(RequestErrorCode::RateLimited,
                            QStringLiteral("Dropbox asks to slow down; try again later."),
                            rateInfo);
    }
    if (status >= 500 && status < 600) {
        return requestError(RequestErrorCode::ServerError,
                            QStringLiteral("Dropbox had a server problem (HTTP %1).").arg(status),
                            info);
    }
    return requestError(RequestErrorCode::UnexpectedStatus,
                        QStringLiteral("Dropbox answered with HTTP %1.").arg(status), info);
}

} // namespace dropbox::ReplyStatus
