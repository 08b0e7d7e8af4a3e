#include "components/dropbox/RouteCall.h"

#include "components/dropbox/ArgCoding.h"
#include "components/dropbox/ContentHash.h"
#include "components/dropbox/Logging.h"
#include "components/dropbox/Metadata.h"
#include "components/dropbox/ReplyStatus.h"
#include "components/dropbox/RequestError.h"
#include "components/dropbox/UserClient.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dropbox {

namespace {

constexpr qsizetype MaximumErrorBody = 64 * 1024;

platform::Error localFileError(const QString &what, const QString &path, const QString &why) {
    return requestError(RequestErrorCode::LocalFile,
                        QStringLiteral("%1 \"%2\": %3").arg(what, QFileInfo(path).fileName(), why));
}

platform::Error malformed(const QString &description) {
    return requestError(RequestErrorCode::MalformedReply, description);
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
        platform::Error error;
        if (!openDestination(&error)) {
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
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/octet-stream"));
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
    }

    QNetworkAccessManager *network = m_client->network();
    switch (m_style) {
    case Style::Rpc:
        m_reply = network->post(request, QJsonDocument(m_argument).toJson(QJsonDocument::Compact));
        break;
    case Style::Upload: {
        auto *source = new QFile(m_source);
        if (!source->open(QIODevice::ReadOnly)) {
            const QString why = source->errorString();
            delete source;
            finishWithError(localFileError(QStringLiteral("Cannot upload"), m_source, why));
            return;
        }
        m_reply = network->post(request, source);
        source->setParent(m_reply);
        break;
    }
    case Style::Download:
        // The byte count is checked against Content-Length, so no transparent compression.
        request.setRawHeader("Accept-Encoding", "identity");
        if (!m_download) {
            platform::Error error;
            if (!openDestination(&error)) {
                finishWithError(error);
                return;
            }
        }
        m_reply = network->post(request, QByteArray());
        connect(m_reply, &QNetworkReply::readyRead, this, &RouteCall::readIncoming);
        break;
    }
    connect(m_reply, &QNetworkReply::finished, this, &RouteCall::replyFinished);
}

bool RouteCall::openDestination(platform::Error *error) {
    if (!m_overwrite && QFileInfo::exists(m_destination)) {
        platform::Error::assign(error,
                                localFileError(QStringLiteral("Cannot download to"), m_destination,
                                               QStringLiteral("the file exists already")));
        return false;
    }
    const QFileInfo destination(m_destination);
    m_download =
        std::make_unique<QTemporaryFile>(destination.path() + QStringLiteral("/.") +
                                         destination.fileName() + QStringLiteral(".XXXXXX.part"));
    if (!m_download->open()) {
        platform::Error::assign(error, localFileError(QStringLiteral("Cannot download to"),
                                                      m_destination, m_download->errorString()));
        m_download.reset();
        return false;
    }
    m_received = 0;
    m_hash.reset();
    m_errorBody.clear();
    return true;
}

void RouteCall::readIncoming() {
    if (!m_reply || m_localError) {
        return;
    }
    const int status = ReplyStatus::httpStatus(m_reply);
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty()) {
        return;
    }
    if (status >= 200 && status < 300 && m_download) {
        if (m_download->write(chunk) != chunk.size()) {
            m_localError = localFileError(QStringLiteral("Cannot write"), m_destination,
                                          m_download->errorString());
            m_reply->abort(); // finished follows and reports m_localError
            return;
        }
        m_received += chunk.size();
        m_hash.addData(chunk);
    } else if (m_errorBody.size() < MaximumErrorBody) {
        m_errorBody += chunk.left(MaximumErrorBody - m_errorBody.size());
    }
}

void RouteCall::replyFinished() {
    if (!m_reply || m_done) {
        return;
    }
    if (m_style == Style::Download) {
        readIncoming();
    }
    const QByteArray body = m_style == Style::Download ? m_errorBody : m_reply->readAll();
    const int status = ReplyStatus::httpStatus(m_reply);
    if (m_localError) {
        finishWithError(m_localError);
        return;
    }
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
    m_download.reset();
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
    platform::Error error;
    const QJsonObject result =
        ArgCoding::objectFromHeader(m_reply->rawHeader("Dropbox-API-Result"), &error);
    const std::optional<Metadata> entry = error ? std::nullopt : Metadata::fromJson(result, &error);
    const QVariant contentLength = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (error) {
        outcome.requestError = error;
    } else if (!entry->isFile()) {
        outcome.requestError =
            malformed(QStringLiteral("Dropbox sent a download that is not a file."));
    } else if (contentLength.isValid() && contentLength.toLongLong() != m_received) {
        outcome.requestError =
            requestError(RequestErrorCode::Network,
                         QStringLiteral("The download of \"%1\" ended after %2 of %3 bytes.")
                             .arg(entry->name)
                             .arg(m_received)
                             .arg(contentLength.toLongLong()));
    } else if (entry->size != m_received) {
        outcome.requestError =
            malformed(QStringLiteral("The download of \"%1\" has %2 bytes, but its entry says %3.")
                          .arg(entry->name)
                          .arg(m_received)
                          .arg(entry->size));
    } else if (!entry->contentHash.isEmpty() && m_hash.result() != entry->contentHash) {
        outcome.requestError =
            malformed(QStringLiteral("The download of \"%1\" does not match its content hash.")
                          .arg(entry->name));
    }
    if (outcome.requestError) {
        return outcome;
    }
    if (!m_overwrite && QFileInfo::exists(m_destination)) {
        outcome.requestError = localFileError(QStringLiteral("Cannot download to"), m_destination,
                                              QStringLiteral("the file exists already"));
        return outcome;
    }
    if (!m_download->flush() || ::rename(QFile::encodeName(m_download->fileName()).constData(),
                                         QFile::encodeName(m_destination).constData()) != 0) {
        outcome.requestError =
            localFileError(QStringLiteral("Cannot save the download to"), m_destination,
                           m_download->error() != QFileDevice::NoError
                               ? m_download->errorString()
                               : QString::fromLocal8Bit(std::strerror(errno)));
        return outcome;
    }
    m_download->setAutoRemove(false);
    // A temporary file is private; a document gets the usual permissions.
    QFile::setPermissions(m_destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadGroup | QFileDevice::ReadOther);
    m_download.reset();
    outcome.result = result;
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
    m_download.reset(); // an uncommitted download leaves no file behind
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
