#pragma once

#include "components/dropbox/DownloadLimits.h"
#include "components/dropbox/RouteError.h"
#include "platform/Error.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;
class QTimer;

namespace dropbox {

class DownloadStream;
class UserClient;

// One request of a route, from sending to its outcome. An access token the server rejects
// (401) is renewed once and the request sent again. A download streams into a new file that its
// caller names (and moves into place), checked chunk by chunk against the size its reply
// promised, within the client's download limits; an upload streams from its source file (or a
// part of it). A route whose result is void answers "null": an empty result. No
// reply is held whole in memory beyond a bound: a download never, an error body past 64 KiB and
// any other reply past MaximumReplyBytes (16 MiB, many times a page of a listing) are not read on.
class RouteCall : public QObject {
    Q_OBJECT

public:
    enum class Style { Rpc, Upload, Download };

    struct Outcome {
        QJsonObject result; // the reply's JSON (for a download, its Dropbox-API-Result)
        std::optional<RouteError> routeError;
        platform::Error requestError;
    };
    using FinishedHandler = std::function<void(const Outcome &)>;

    static constexpr qint64 MaximumReplyBytes = 16 * 1024 * 1024;

    RouteCall(UserClient *client, Style style, QString route, QJsonObject argument,
              FinishedHandler finished);
    ~RouteCall() override;

    const QString &route() const { return m_route; }

    // The upload's body: the file at path, or length bytes of it from offset (length -1: to its
    // end).
    void setUploadSource(const QString &path, qint64 offset = 0, qint64 length = -1) {
        m_source = path;
        m_sourceOffset = offset;
        m_sourceLength = length;
    }
    // The file the download goes into: it must not exist yet; it is removed again unless the
    // download succeeds.
    void setDownloadDestination(const QString &path) { m_destination = path; }
    void setDownloadLimits(const DownloadLimits &limits) { m_limits = limits; }

    void start();
    // Ends the call now with a Cancelled request error.
    void cancel();
    // Ends the call now without reporting anything (its requester went away).
    void abandon();

private:
    void send(const QString &accessToken);
    void headersArrived();
    void readIncoming();
    bool keepErrorBody(const QByteArray &chunk);
    void checkDownloadProgress();
    void checkReplySize(qint64 bytesReceived);
    void replyFinished();
    void conclude(const QByteArray &body);
    void retryWithRenewedToken();
    Outcome outcomeOfSuccess(const QByteArray &body);
    Outcome outcomeOfDownload();
    void finish(const Outcome &outcome);
    void finishWithError(const platform::Error &error);
    void dropReply();

    QPointer<UserClient> m_client;
    Style m_style;
    QString m_route;
    QJsonObject m_argument;
    FinishedHandler m_finished;

    QString m_source;
    qint64 m_sourceOffset = 0;
    qint64 m_sourceLength = -1;
    QString m_destination;
    DownloadLimits m_limits;

    QPointer<QNetworkReply> m_reply;
    QString m_sentToken;
    bool m_renewedToken = false;
    bool m_done = false;
    // The download's file (not synced to disk here: a caller that keeps records about the file
    // flushes the file system first).
    std::unique_ptr<DownloadStream> m_download;
    QTimer *m_stallTimer = nullptr;
    qint64 m_bodyBytes = 0; // of the current reply, error bodies included
    qint64 m_windowStart = 0;
    QByteArray m_errorBody;
};

} // namespace dropbox
