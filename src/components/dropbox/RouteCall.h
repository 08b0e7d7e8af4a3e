#pragma once

#include "components/dropbox/ContentHash.h"
#include "components/dropbox/RouteError.h"
#include "platform/Error.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFile;
class QNetworkReply;
class QTemporaryFile;

namespace dropbox {

class UserClient;

// One request of a route, from sending to its outcome. An access token the server rejects
// (401) is renewed once and the request sent again. A download streams into a temporary file
// beside its destination and is renamed into place only when every promised byte arrived; an
// upload streams from its source file.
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

    RouteCall(UserClient *client, Style style, QString route, QJsonObject argument,
              FinishedHandler finished);
    ~RouteCall() override;

    const QString &route() const { return m_route; }

    void setUploadSource(const QString &path) { m_source = path; }
    void setDownloadDestination(const QString &path, bool overwrite) {
        m_destination = path;
        m_overwrite = overwrite;
    }

    void start();
    // Ends the call now with a Cancelled request error.
    void cancel();
    // Ends the call now without reporting anything (its requester went away).
    void abandon();

private:
    void send(const QString &accessToken);
    bool openDestination(platform::Error *error);
    void readIncoming();
    void replyFinished();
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
    QString m_destination;
    bool m_overwrite = true;

    QPointer<QNetworkReply> m_reply;
    QString m_sentToken;
    bool m_renewedToken = false;
    bool m_done = false;
    // A temporary file beside the destination, renamed over it once complete (not synced to
    // disk here: a caller that keeps records about the file flushes the file system first).
    std::unique_ptr<QTemporaryFile> m_download;
    qint64 m_received = 0;
    ContentHash m_hash;
    QByteArray m_errorBody;
    platform::Error m_localError;
};

} // namespace dropbox
