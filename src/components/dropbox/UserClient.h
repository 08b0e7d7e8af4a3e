#pragma once

#include "components/dropbox/Credentials.h"
#include "components/dropbox/DownloadLimits.h"
#include "components/dropbox/Endpoints.h"
#include "components/dropbox/Metadata.h"
#include "components/dropbox/Reply.h"
#include "components/dropbox/RouteCall.h"
#include "components/dropbox/UploadLimits.h"
#include "components/dropbox/WriteMode.h"
#include "platform/Error.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QNetworkAccessManager;

namespace dropbox {

class TokenService;
class TokenStore;

// The authorised client of a linked account: the file routes. Every reply is handed to its
// handler on the main thread, through the event loop (never from inside the call), and only
// while the context object still exists; a context destroyed first cancels its requests
// quietly. Call from the main thread.
class UserClient : public QObject {
    Q_OBJECT

public:
    using MetadataHandler = std::function<void(const Reply<Metadata> &)>;
    using ListFolderHandler = std::function<void(const Reply<ListFolderResult> &)>;
    using DownloadHandler = std::function<void(const Reply<DownloadResult> &)>;
    using SessionHandler = std::function<void(const Reply<QString> &)>;
    using AppendHandler = std::function<void(const Reply<bool> &)>;
    using TokenHandler = std::function<void(const QString &accessToken, const platform::Error &)>;

    UserClient(QNetworkAccessManager *network, TokenService *tokenService, TokenStore *tokenStore,
               const Endpoints &endpoints, const Credentials &credentials,
               QObject *parent = nullptr);
    ~UserClient() override;

    // files/get_metadata; the root ("") has no entry.
    void getMetadata(const QString &path, QObject *context, MetadataHandler handler);
    // files/list_folder, one page; follow with listFolderContinue while hasMore.
    void listFolder(const QString &path, QObject *context, ListFolderHandler handler);
    // With recursive set, the listing holds everything below the folder, and the folder's own
    // entry first.
    void listFolder(const QString &path, bool recursive, QObject *context,
                    ListFolderHandler handler);
    void listFolderContinue(const QString &cursor, QObject *context, ListFolderHandler handler);
    // files/create_folder_v2; the result is the new folder's entry.
    void createFolder(const QString &path, bool autorename, QObject *context,
                      MetadataHandler handler);
    // files/delete_v2 (folders with their contents); the result is the deleted item's entry.
    void deletePath(const QString &path, QObject *context, MetadataHandler handler);
    // files/delete_v2 of a file only while its revision is parentRev; another revision is the
    // route error path_write/conflict.
    void deletePath(const QString &path, const QString &parentRev, QObject *context,
                    MetadataHandler handler);
    // files/move_v2 of the entry at fromPath (with what lies below it) to toPath; with autorename
    // a taken toPath gets a free name. The result is the entry as it stands after the move.
    void moveItem(const QString &fromPath, const QString &toPath, bool autorename, QObject *context,
                  MetadataHandler handler);
    // files/download into destination, a file the call creates (nothing may stand there yet,
    // not even a symbolic link), readable by the user alone, and removes again unless the whole
    // file arrived and matched its entry. The caller moves it into place.
    void download(const QString &path, const QString &destination, QObject *context,
                  DownloadHandler handler);
    // files/upload of the file at source (streamed), without autorename or mute. A file larger
    // than the upload limits allow in one request goes up in an upload session instead, with
    // the same write mode and the same errors (see UploadSession).
    void upload(const QString &path, const QString &source, const WriteMode &mode, QObject *context,
                MetadataHandler handler);
    // The steps of an upload session, each streaming length bytes of source from offset:
    // files/upload_session/start (from the file's start; the result is the session's id),
    // files/upload_session/append_v2 and files/upload_session/finish, which commits the file as
    // upload() would.
    void uploadSessionStart(const QString &source, qint64 length, QObject *context,
                            SessionHandler handler);
    void uploadSessionAppend(const QString &sessionId, qint64 offset, const QString &source,
                             qint64 length, QObject *context, AppendHandler handler);
    void uploadSessionFinish(const QString &sessionId, qint64 offset, const QString &source,
                             qint64 length, const QString &path, const WriteMode &mode,
                             QObject *context, MetadataHandler handler);

    const Credentials &credentials() const { return m_credentials; }

    const DownloadLimits &downloadLimits() const { return m_downloadLimits; }
    void setDownloadLimits(const DownloadLimits &limits) { m_downloadLimits = limits; }
    const UploadLimits &uploadLimits() const { return m_uploadLimits; }
    void setUploadLimits(const UploadLimits &limits) { m_uploadLimits = limits; }

    // Ends every request in flight with a Cancelled request error.
    void cancelAllRequests();

    // For the calls:
    QNetworkAccessManager *network() const { return m_network; }
    const Endpoints &endpoints() const { return m_endpoints; }
    // A usable access token, refreshed first when it is known to have expired.
    void accessToken(QObject *requester, TokenHandler handler);
    // A new access token after the server rejected the given one (refreshed once for everyone
    // who saw the same rejection).
    void renewAccessToken(const QString &rejectedToken, QObject *requester, TokenHandler handler);

private:
    template <typename Result>
    void
    startCall(RouteCall::Style style, const QString &route, const QJsonObject &argument,
              QObject *context, std::function<void(const Reply<Result> &)> handler,
              std::function<std::optional<Result>(const QJsonObject &, platform::Error *)> parse,
              const std::function<void(RouteCall *)> &configure = {});
    void refreshToken();
    void tokenRefreshed(const Credentials &fresh, const platform::Error &error);

    QNetworkAccessManager *m_network;
    TokenService *m_tokenService;
    TokenStore *m_tokenStore;
    Endpoints m_endpoints;
    Credentials m_credentials;
    DownloadLimits m_downloadLimits;
    UploadLimits m_uploadLimits;
    bool m_refreshing = false;
    QList<std::pair<QPointer<QObject>, TokenHandler>> m_tokenWaiters;
};

} // namespace dropbox
