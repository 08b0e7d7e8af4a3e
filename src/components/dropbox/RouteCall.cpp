#include "components/dropbox/RouteCall.h"

#include "components/dropbox/ArgCoding.h"
#include "components/dropbox/DownloadStream.h"
#include "components/dropbox/FileRange.h"
#include "components/dropbox/Logging.h"
#include "components/dropbox/ReplyStatus.h"
#include "components/dropbox/RequestError.h"
#include "components/dropbox/UserClient.h"
#include "platform/StageTimes.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace dropbox {

namespace {

constexpr qsizetype MaximumErrorBody = 64 * 1024;
// What the network thread may hand over ahead of the main thread before it waits. Kept small:
// when the main thread falls behind, Qt can queue many such hand-overs before it waits, so the
// memory a download holds follows this size.
constexpr qint64 DownloadReadBuffer = 64 * 1024;
constexpr qint64 DownloadChunk = 64 * 1024;

platform::Error localFileError(const QString &what, const QString &path, const QString &why) {
    return requestError(RequestErrorCode::LocalFile,
                        QStringLiteral("%1 \"%2\": %3").arg(what, QFileInfo(path).fileName(), why));
}

platform::Error malformed(const QString &description) {
    return requestError(RequestErrorCode::MalformedReply, description);
}

bool isSuccess(int status) {
    return status >= 200 && status < 300;
}

} // namespace

RouteCall::RouteCall(UserClient *client, Style style, QString route, QJsonObject argument,
                     FinishedHandler finished)
    : QObject(client)
    , m_client(client)
    , m_style(style)
    , m_route(std::move(route))
    , m_argument(std::move(argument))
    , m_finished(std::move(finished)) {}

RouteCall::~RouteCall() {
    dropReply();
}

void RouteCall::start() {
    if (m_client->endpoints().error()) {
        finishWithError(m_client->endpoints().error());
        return;
    }
    if (m_style == Style::Upload && !QFileInfo(m_source).isFile()) {
        finishWithError(localFileError(QStringLiteral("Cannot upload"), m_source,
                                       QStringLiteral("it is not a file")));
        return;
    }
    if (m_style == Style::Download) {
        m_download = std::make_unique<DownloadStream>(m_destination, m_limits);
        platform::Error error;
        if (!m_download->create(&error)) {
            m_download.reset();
            finishWithError(error);
            return;
        }
    }
    m_client->accessToken(this, [this](const QString &token, const platform::Error &error) {
        if (error) {
            finishWithError(error);
        } else {
            send(token);
        }
    });
}

void RouteCall::send(const QString &accessToken) {
    if (!m_client || m_done) {
        return;
    }
    m_sentToken = accessToken;
    const bool onContentHost = m_style != Style::Rpc;
    QNetworkRequest request(onContentHost ? m_client->endpoints().contentUrl(m_route)
                                          : m_client->endpoints().apiUrl(m_route));
    ReplyStatus::prepare(&request);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    if (onContentHost) {
        request.setRawHeader("Dropbox-API-Arg", ArgCoding::headerValue(m_argument));
    }
    if (m_style == Style::Upload) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/octet-stream"));
    } else if (m_style == Style::Rpc) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
    }

    QNetworkAccessManager *network = m_client->network();
    switch (m_style) {
    case Style::Rpc:
        m_reply = network->post(request, QJsonDocument(m_argument).toJson(QJsonDocument::Compact));
        connect(m_reply, &QNetworkReply::downloadProgress, this, &RouteCall::checkReplySize);
        break;
    case Style::Upload: {
        const qint64 length =
            m_sourceLength >= 0 ? m_sourceLength : QFileInfo(m_source).size() - m_sourceOffset;
        auto *source = new FileRange(m_source, m_sourceOffset, length);
        if (!source->open(QIODevice::ReadOnly)) {
            const QString why = source->errorString();
            delete source;
            finishWithError(localFileError(QStringLiteral("Cannot upload"), m_source, why));
            return;
        }
        request.setHeader(QNetworkRequest::ContentLengthHeader, length);
        m_reply = network->post(request, source);
        source->setParent(m_reply);
        connect(m_reply, &QNetworkReply::downloadProgress, this, &RouteCall::checkReplySize);
        break;
    }
    case Style::Download:
        // The byte count is checked against the entry, so no transparent compression.
        request.setRawHeader("Accept-Encoding", "identity");
        // The content host serves a download to a GET as to a POST; only for a GET does Qt hand
        // the read limit to its network thread before the first bytes arrive.
        m_reply = network->get(request);
        m_reply->setReadBufferSize(DownloadReadBuffer);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &RouteCall::headersArrived);
        connect(m_reply, &QNetworkReply::readyRead, this, &RouteCall::readIncoming);
        if (m_stallTimer == nullptr) {
            m_stallTimer = new QTimer(this);
            connect(m_stallTimer, &QTimer::timeout, this, &RouteCall::checkDownloadProgress);
        }
        m_windowStart = 0;
        m_bodyBytes = 0;
        m_stallTimer->start(m_limits.stallWindowMs);
        break;
    }
    connect(m_reply, &QNetworkReply::finished, this, &RouteCall::replyFinished);
}

void RouteCall::headersArrived() {
    if (!m_reply || m_done || !isSuccess(ReplyStatus::httpStatus(m_reply)) ||
        m_download->hasHeaders()) {
        return;
    }
    const QVariant contentLength = m_reply->header(QNetworkRequest::ContentLengthHeader);
    platform::Error error;
    if (!m_download->takeHeaders(m_reply->rawHeader("Dropbox-API-Result"),
                                 contentLength.isValid() ? contentLength.toLongLong() : -1,
                                 &error)) {
        finishWithError(error); // nothing of the body is read
    }
}

void RouteCall::readIncoming() {
    if (!m_reply || m_done) {
        return;
    }
    const platform::StageTimes::Scope timed("network: reply bodies read");
    const bool isBody = isSuccess(ReplyStatus::httpStatus(m_reply));
    if (isBody && !m_download->hasHeaders()) {
        headersArrived();
        if (m_done) {
            return;
        }
    }
    while (m_reply && m_reply->bytesAvailable() > 0) {
        const QByteArray chunk = m_reply->read(DownloadChunk);
        if (chunk.isEmpty()) {
            return;
        }
        m_bodyBytes += chunk.size();
        platform::Error error;
        if (isBody && !m_download->write(chunk, &error)) {
            finishWithError(error);
            return;
        }
        if (!isBody && !keepErrorBody(chunk)) {
            return;
        }
    }
}

bool RouteCall::keepErrorBody(const QByteArray &chunk) {
    m_errorBody += chunk.left(MaximumErrorBody - m_errorBody.size());
    if (m_errorBody.size() < MaximumErrorBody) {
        return true;
    }
    // The start of an error body says all there is to say; the rest is not waited for.
    conclude(m_errorBody);
    return false;
}

void RouteCall::checkDownloadProgress() {
    if (!m_reply || m_done) {
        return;
    }
    // Within each window the body moves on by the minimum, or to its end when less is left;
    // before anything the headers must have come.
    const int status = ReplyStatus::httpStatus(m_reply);
    qint64 required = 1;
    if (status != 0) {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        const qint64 expected = isSuccess(status) ? m_download->expectedBytes()
                                : length.isValid()
                                    ? qMin<qint64>(length.toLongLong(), MaximumErrorBody)
                                    : MaximumErrorBody;
        required = qMin(m_limits.minimumBytesPerWindow, expected - m_windowStart);
    }
    if (m_bodyBytes - m_windowStart < required) {
        finishWithError(requestError(
            RequestErrorCode::Network,
            QStringLiteral("The download of \"%1\" stalled: %2 bytes arrived in %3 seconds.")
                .arg(QFileInfo(m_argument.value(QLatin1String("path")).toString()).fileName())
                .arg(m_bodyBytes - m_windowStart)
                .arg(m_limits.stallWindowMs / 1000.0)));
        return;
    }
    m_windowStart = m_bodyBytes;
}

void RouteCall::checkReplySize(qint64 bytesReceived) {
    if (bytesReceived <= MaximumReplyBytes || m_done || !m_client) {
        return;
    }
    QNetworkAccessManager *network = m_client->network();
    finishWithError(malformed(
        QStringLiteral("Dropbox sent a reply larger than %1 bytes.").arg(MaximumReplyBytes)));
    // Qt goes on reading the connection of an aborted POST for as long as the server sends, and
    // serves no other request meanwhile: the connection is dropped.
    network->clearConnectionCache();
}

void RouteCall::replyFinished() {
    if (!m_reply || m_done) {
        return;
    }
    if (m_style == Style::Download) {
        readIncoming();
        if (m_done) {
            return;
        }
    }
    conclude(m_style == Style::Download ? m_errorBody : m_reply->readAll());
}

void RouteCall::conclude(const QByteArray &body) {
    const int status = ReplyStatus::httpStatus(m_reply);
    if (status == 401 && !m_renewedToken) {
        retryWithRenewedToken();
        return;
    }
    if (status == 409) {
        platform::Error error;
        Outcome outcome;
        outcome.routeError = RouteError::fromReplyBody(body, &error);
        outcome.requestError = error;
        finish(outcome);
        return;
    }
    const platform::Error failure = ReplyStatus::failure(m_reply, body);
    if (failure) {
        finishWithError(failure);
        return;
    }
    finish(m_style == Style::Download ? outcomeOfDownload() : outcomeOfSuccess(body));
}

void RouteCall::retryWithRenewedToken() {
    m_renewedToken = true;
    dropReply();
    if (m_stallTimer != nullptr) {
        m_stallTimer->stop();
    }
    m_errorBody.clear();
    if (m_download) {
        platform::Error error;
        if (!m_download->restart(&error)) {
            finishWithError(error);
            return;
        }
    }
    m_client->renewAccessToken(m_sentToken, this,
                               [this](const QString &token, const platform::Error &error) {
                                   if (error) {
                                       finishWithError(error);
                                   } else {
                                       send(token);
                                   }
                               });
}

RouteCall::Outcome RouteCall::outcomeOfSuccess(const QByteArray &body) {
    Outcome outcome;
    if (body.trimmed() == "null") {
        return outcome; // a route without a result
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        outcome.requestError =
            malformed(QStringLiteral("Dropbox sent a reply that is not valid JSON."));
        return outcome;
    }
    outcome.result = document.object();
    return outcome;
}

RouteCall::Outcome RouteCall::outcomeOfDownload() {
    Outcome outcome;
    if (m_download->complete(&outcome.requestError)) {
        outcome.result = m_download->result();
    }
    return outcome;
}

void RouteCall::finishWithError(const platform::Error &error) {
    Outcome outcome;
    outcome.requestError = error;
    finish(outcome);
}

void RouteCall::finish(const Outcome &outcome) {
    if (m_done) {
        return;
    }
    m_done = true;
    dropReply();
    m_download.reset(); // an incomplete download leaves no file behind
    if (outcome.requestError) {
        qCWarning(lcDropbox).noquote()
            << m_route << "failed:" << outcome.requestError.description();
    }
    const FinishedHandler finished = std::move(m_finished);
    finished(outcome);
    deleteLater();
}

void RouteCall::cancel() {
    finishWithError(requestError(RequestErrorCode::Cancelled,
                                 QStringLiteral("The Dropbox request was cancelled.")));
}

void RouteCall::abandon() {
    m_done = true;
    dropReply();
    m_download.reset();
    deleteLater();
}

void RouteCall::dropReply() {
    if (m_stallTimer != nullptr) {
        m_stallTimer->stop();
    }
    if (!m_reply) {
        return;
    }
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

} // namespace dropbox
