#include "components/dropbox/UserClient.h"

#include "components/dropbox/Logging.h"
#include "components/dropbox/RequestError.h"
#include "components/dropbox/TokenService.h"
#include "components/dropbox/TokenStore.h"
#include "components/dropbox/UploadSession.h"

#include <QFileInfo>
#include <QJsonArray>

namespace dropbox {

namespace {

QString key(const char *name) {
    return QString::fromLatin1(name);
}

std::optional<Metadata> entryOf(const QJsonObject &object, platform::Error *error) {
    return Metadata::fromJson(object, error);
}

std::optional<Metadata> entryOfKind(const QJsonValue &value, std::optional<Metadata::Kind> kind,
                                    platform::Error *error) {
    std::optional<Metadata> entry = Metadata::fromJson(value.toObject(), error);
    if (entry && kind && entry->kind != *kind) {
        platform::Error::assign(error, requestError(RequestErrorCode::MalformedReply,
                                                    QStringLiteral("Dropbox sent an entry of the "
                                                                   "wrong kind.")));
        return std::nullopt;
    }
    return entry;
}

QJsonObject commitArgument(const QString &path, const WriteMode &mode) {
    return {{key("path"), path},
            {key("mode"), mode.toJson()},
            {key("autorename"), false},
            {key("mute"), false},
            {key("strict_conflict"), false}};
}

QJsonObject sessionCursor(const QString &sessionId, qint64 offset) {
    return {{key("session_id"), sessionId}, {key("offset"), offset}};
}

std::optional<Metadata> fileEntryOf(const QJsonObject &object, platform::Error *error) {
    return entryOfKind(object, Metadata::Kind::File, error);
}

std::optional<ListFolderResult> listingOf(const QJsonObject &object, platform::Error *error) {
    ListFolderResult listing;
    const QJsonValue entries = object.value(key("entries"));
    listing.cursor = object.value(key("cursor")).toString();
    listing.hasMore = object.value(key("has_more")).toBool();
    // A listing that cannot be read whole is refused whole: acting on part of it would take the
    // missing entries for deleted ones.
    if (!entries.isArray() || !object.value(key("has_more")).isBool() ||
        (listing.hasMore && listing.cursor.isEmpty())) {
        platform::Error::assign(error, requestError(RequestErrorCode::MalformedReply,
                                                    QStringLiteral("Dropbox sent a folder listing "
                                                                   "that cannot be read.")));
        return std::nullopt;
    }
    for (const QJsonValue &value : entries.toArray()) {
        std::optional<Metadata> entry = Metadata::fromJson(value.toObject(), error);
        if (!entry) {
            return std::nullopt;
        }
        listing.entries.append(*entry);
    }
    return listing;
}

} // namespace

UserClient::UserClient(QNetworkAccessManager *network, TokenService *tokenService,
                       TokenStore *tokenStore, const Endpoints &endpoints,
                       const Credentials &credentials, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_tokenService(tokenService)
    , m_tokenStore(tokenStore)
    , m_endpoints(endpoints)
    , m_credentials(credentials) {}

UserClient::~UserClient() {
    cancelAllRequests();
}

template <typename Result>
void UserClient::startCall(
    RouteCall::Style style, const QString &route, const QJsonObject &argument, QObject *context,
    std::function<void(const Reply<Result> &)> handler,
    std::function<std::optional<Result>(const QJsonObject &, platform::Error *)> parse,
    const std::function<void(RouteCall *)> &configure) {
    QObject *receiver = context ? context : this;
    const QPointer<QObject> guardedReceiver(receiver);
    auto finished = [guardedReceiver, handler, parse](const RouteCall::Outcome &outcome) {
        Reply<Result> reply;
        reply.routeError = outcome.routeError;
        reply.requestError = outcome.requestError;
        if (!outcome.routeError && !outcome.requestError) {
            platform::Error error;
            reply.result = parse(outcome.result, &error);
            reply.requestError = error;
            if (error) {
                qCWarning(lcDropbox).noquote() << "reply refused:" << error.description();
            }
        }
        if (guardedReceiver) {
            QMetaObject::invokeMethod(
                guardedReceiver.data(), [handler, reply] { handler(reply); }, Qt::QueuedConnection);
        }
    };
    auto *call = new RouteCall(this, style, route, argument, finished);
    if (configure) {
        configure(call);
    }
    if (receiver != this) {
        connect(receiver, &QObject::destroyed, call, &RouteCall::abandon);
    }
    call->start();
}

void UserClient::getMetadata(const QString &path, QObject *context, MetadataHandler handler) {
    startCall<Metadata>(RouteCall::Style::Rpc, QStringLiteral("files/get_metadata"),
                        {{key("path"), path}}, context, std::move(handler), entryOf);
}

void UserClient::listFolder(const QString &path, QObject *context, ListFolderHandler handler) {
    listFolder(path, false, context, std::move(handler));
}

void UserClient::listFolder(const QString &path, bool recursive, QObject *context,
                            ListFolderHandler handler) {
    startCall<ListFolderResult>(RouteCall::Style::Rpc, QStringLiteral("files/list_folder"),
                                {{key("path"), path}, {key("recursive"), recursive}}, context,
                                std::move(handler), listingOf);
}

void UserClient::listFolderContinue(const QString &cursor, QObject *context,
                                    ListFolderHandler handler) {
    startCall<ListFolderResult>(RouteCall::Style::Rpc, QStringLiteral("files/list_folder/continue"),
                                {{key("cursor"), cursor}}, context, std::move(handler), listingOf);
}

void UserClient::createFolder(const QString &path, bool autorename, QObject *context,
                              MetadataHandler handler) {
    startCall<Metadata>(RouteCall::Style::Rpc, QStringLiteral("files/create_folder_v2"),
                        {{key("path"), path}, {key("autorename"), autorename}}, context,
                        std::move(handler), [](const QJsonObject &object, platform::Error *error) {
                            return entryOfKind(object.value(key("metadata")),
                                               Metadata::Kind::Folder, error);
                        });
}

void UserClient::deletePath(const QString &path, QObject *context, MetadataHandler handler) {
    deletePath(path, QString(), context, std::move(handler));
}

void UserClient::deletePath(const QString &path, const QString &parentRev, QObject *context,
                            MetadataHandler handler) {
    QJsonObject argument{{key("path"), path}};
    if (!parentRev.isEmpty()) {
        argument.insert(key("parent_rev"), parentRev);
    }
    startCall<Metadata>(RouteCall::Style::Rpc, QStringLiteral("files/delete_v2"), argument, context,
                        std::move(handler), [](const QJsonObject &object, platform::Error *error) {
                            return entryOfKind(object.value(key("metadata")), std::nullopt, error);
                        });
}

void UserClient::moveItem(const QString &fromPath, const QString &toPath, bool autorename,
                          QObject *context, MetadataHandler handler) {
    startCall<Metadata>(RouteCall::Style::Rpc, QStringLiteral("files/move_v2"),
                        {{key("from_path"), fromPath},
                         {key("to_path"), toPath},
                         {key("autorename"), autorename},
                         {key("allow_shared_folder"), false},
                         {key("allow_ownership_transfer"), false}},
                        context, std::move(handler),
                        [](const QJsonObject &object, platform::Error *error) {
                            return entryOfKind(object.value(key("metadata")), std::nullopt, error);
                        });
}

void UserClient::download(const QString &path, const QString &destination, QObject *context,
                          DownloadHandler handler) {
    startCall<DownloadResult>(
        RouteCall::Style::Download, QStringLiteral("files/download"), {{key("path"), path}},
        context, std::move(handler),
        [destination](const QJsonObject &object,
                      platform::Error *error) -> std::optional<DownloadResult> {
            std::optional<Metadata> entry = Metadata::fromJson(object, error);
            if (!entry) {
                return std::nullopt;
            }
            return DownloadResult{*entry, destination};
        },
        [destination, limits = m_downloadLimits](RouteCall *call) {
            call->setDownloadDestination(destination);
            call->setDownloadLimits(limits);
        });
}

void UserClient::upload(const QString &path, const QString &source, const WriteMode &mode,
                        QObject *context, MetadataHandler handler) {
    const qint64 size = QFileInfo(source).size();
    if (size > m_uploadLimits.singleRequestBytes) {
        auto *session = new UploadSession(this, path, source, size, mode, m_uploadLimits.chunkBytes,
                                          context, std::move(handler));
        session->start();
        return;
    }
    startCall<Metadata>(RouteCall::Style::Upload, QStringLiteral("files/upload"),
                        commitArgument(path, mode), context, std::move(handler), fileEntryOf,
                        [source](RouteCall *call) { call->setUploadSource(source); });
}

void UserClient::uploadSessionStart(const QString &source, qint64 length, QObject *context,
                                    SessionHandler handler) {
    startCall<QString>(
        RouteCall::Style::Upload, QStringLiteral("files/upload_session/start"),
        {{key("close"), false}}, context, std::move(handler),
        [](const QJsonObject &object, platform::Error *error) -> std::optional<QString> {
            const QString sessionId = object.value(key("session_id")).toString();
            if (sessionId.isEmpty()) {
                platform::Error::assign(
                    error, requestError(RequestErrorCode::MalformedReply,
                                        QStringLiteral("Dropbox sent no upload session.")));
                return std::nullopt;
            }
            return sessionId;
        },
        [source, length](RouteCall *call) { call->setUploadSource(source, 0, length); });
}

void UserClient::uploadSessionAppend(const QString &sessionId, qint64 offset, const QString &source,
                                     qint64 length, QObject *context, AppendHandler handler) {
    startCall<bool>(
        RouteCall::Style::Upload, QStringLiteral("files/upload_session/append_v2"),
        {{key("cursor"), sessionCursor(sessionId, offset)}, {key("close"), false}}, context,
        std::move(handler), [](const QJsonObject &, platform::Error *) { return true; },
        [source, offset, length](RouteCall *call) {
            call->setUploadSource(source, offset, length);
        });
}

void UserClient::uploadSessionFinish(const QString &sessionId, qint64 offset, const QString &source,
                                     qint64 length, const QString &path, const WriteMode &mode,
                                     QObject *context, MetadataHandler handler) {
    startCall<Metadata>(RouteCall::Style::Upload, QStringLiteral("files/upload_session/finish"),
                        {{key("cursor"), sessionCursor(sessionId, offset)},
                         {key("commit"), commitArgument(path, mode)}},
                        context, std::move(handler), fileEntryOf,
                        [source, offset, length](RouteCall *call) {
                            call->setUploadSource(source, offset, length);
                        });
}

void UserClient::cancelAllRequests() {
    const QList<RouteCall *> calls = findChildren<RouteCall *>(Qt::FindDirectChildrenOnly);
    for (RouteCall *call : calls) {
        call->cancel();
    }
}

void UserClient::accessToken(QObject *requester, TokenHandler handler) {
    if (!m_credentials.needsRefresh(QDateTime::currentDateTimeUtc())) {
        handler(m_credentials.accessToken, {});
        return;
    }
    m_tokenWaiters.append({requester, std::move(handler)});
    refreshToken();
}

void UserClient::renewAccessToken(const QString &rejectedToken, QObject *requester,
                                  TokenHandler handler) {
    if (!m_refreshing && m_credentials.accessToken != rejectedToken &&
        !m_credentials.needsRefresh(QDateTime::currentDateTimeUtc())) {
        handler(m_credentials.accessToken, {}); // someone else renewed it meanwhile
        return;
    }
    m_tokenWaiters.append({requester, std::move(handler)});
    refreshToken();
}

void UserClient::refreshToken() {
    if (m_refreshing) {
        return;
    }
    if (m_credentials.refreshToken.isEmpty()) {
        tokenRefreshed({}, requestError(RequestErrorCode::Unauthorized,
                                        QStringLiteral("The Dropbox authorisation has expired. "
                                                       "Link the account again.")));
        return;
    }
    m_refreshing = true;
    const QPointer<UserClient> self(this);
    m_tokenService->refresh(m_credentials.refreshToken,
                            [self](const Credentials &fresh, const platform::Error &error) {
                                if (self) {
                                    self->tokenRefreshed(fresh, error);
                                }
                            });
}

void UserClient::tokenRefreshed(const Credentials &fresh, const platform::Error &error) {
    m_refreshing = false;
    if (!error) {
        const QString accountId = m_credentials.accountId;
        m_credentials = fresh;
        if (m_credentials.accountId.isEmpty()) {
            m_credentials.accountId = accountId;
        }
        platform::Error saveError;
        if (!m_tokenStore->save(m_credentials, &saveError)) {
            qCWarning(lcDropbox).noquote()
                << "the renewed authorisation could not be kept:" << saveError.description();
        }
    }
    const auto waiters = std::exchange(m_tokenWaiters, {});
    for (const auto &[requester, handler] : waiters) {
        if (requester) {
            handler(error ? QString() : m_credentials.accessToken, error);
        }
    }
}

} // namespace dropbox
