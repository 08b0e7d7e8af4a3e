#include "components/dropbox/ClientsManager.h"
#include "components/dropbox/ContentHash.h"
#include "components/dropbox/RequestError.h"
#include "components/dropbox/TokenStore.h"
#include "components/dropbox/UserClient.h"
#include "platform/Keychain.h"

#include "HeapWatch.h"
#include "TestSandbox.h"
#include "dropbox/DropboxEmulator.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include <sys/stat.h>

using namespace dropbox;

namespace {

constexpr int ReplyTimeoutMs = 30'000;
const QString AppKey = QStringLiteral("kelvora-test-key");

template <typename Result>
std::optional<Reply<Result>>
await(const std::function<void(QObject *, std::function<void(const Reply<Result> &)>)> &start) {
    std::optional<Reply<Result>> reply;
    QObject context;
    start(&context, [&reply](const Reply<Result> &received) { reply = received; });
    static_cast<void>(QTest::qWaitFor([&] { return reply.has_value(); }, ReplyTimeoutMs));
    return reply;
}

// The outcome of any route, for tables that run several routes.
struct Outcome {
    bool answered = false;
    bool succeeded = false;
    std::optional<RouteError> routeError;
    platform::Error requestError;
};

template <typename Result>
Outcome outcomeOf(const std::optional<Reply<Result>> &reply) {
    Outcome outcome;
    if (reply) {
        outcome.answered = true;
        outcome.succeeded = reply->succeeded();
        outcome.routeError = reply->routeError;
        outcome.requestError = reply->requestError;
    }
    return outcome;
}

// Runs route ("get_metadata", "list_folder", "create_folder", "delete", "download", "upload")
// on path; localFile is the download's destination or the upload's source.
Outcome callRoute(UserClient *client, const QString &route, const QString &path,
                  const QString &localFile = {}) {
    if (route == QLatin1String("get_metadata")) {
        return outcomeOf(
            await<Metadata>([&](QObject *c, auto h) { client->getMetadata(path, c, h); }));
    }
    if (route == QLatin1String("list_folder")) {
        return outcomeOf(
            await<ListFolderResult>([&](QObject *c, auto h) { client->listFolder(path, c, h); }));
    }
    if (route == QLatin1String("create_folder")) {
        return outcomeOf(
            await<Metadata>([&](QObject *c, auto h) { client->createFolder(path, false, c, h); }));
    }
    if (route == QLatin1String("delete")) {
        return outcomeOf(
            await<Metadata>([&](QObject *c, auto h) { client->deletePath(path, c, h); }));
    }
    if (route == QLatin1String("download")) {
        return outcomeOf(await<DownloadResult>(
            [&](QObject *c, auto h) { client->download(path, localFile, c, h); }));
    }
    if (route == QLatin1String("upload")) {
        return outcomeOf(await<Metadata>(
            [&](QObject *c, auto h) { client->upload(path, localFile, WriteMode::add(), c, h); }));
    }
    qFatal("unknown route");
}

QString emulatorRoute(const QString &route) {
    if (route == QLatin1String("create_folder")) {
        return QStringLiteral("files/create_folder_v2");
    }
    if (route == QLatin1String("delete")) {
        return QStringLiteral("files/delete_v2");
    }
    return QStringLiteral("files/") + route;
}

QStringList routesServed(DropboxEmulator &emulator) {
    QStringList routes;
    for (const QJsonObject &request : emulator.requestLog()) {
        routes << request.value(QLatin1String("route")).toString() + QLatin1Char(' ') +
                      QString::number(request.value(QLatin1String("status")).toInt());
    }
    return routes;
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList entriesOf(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A sandbox of its own, the shared emulator (the client points at it), a private keychain and
// the client.
struct Fixture {
    TestSandbox sandbox;
    DropboxEmulator &emulator;
    platform::Keychain keychain{platform::Keychain::Backend::PrivateFile};
    ClientsManager manager{keychain};

    explicit Fixture(DropboxEmulator &emulator)
        : emulator(emulator) {}

    // Links with tokens issued by the emulator, as a device that linked earlier would start.
    bool linkWithIssuedTokens(int expiresInSeconds = 0) {
        if (!emulator.storeIssuedTokens(keychain, expiresInSeconds)) {
            return false;
        }
        manager.setupWithAppKey(AppKey);
        return client() != nullptr;
    }

    UserClient *client() const { return manager.authorizedClient(); }

    QString storedToken(const QString &account) const {
        return keychain.password(TokenStore::service(), account);
    }
};

// A server that answers every request with one canned reply, for replies the emulator never
// gives: a server that lies about what it sends.
class CannedServer {
public:
    explicit CannedServer(QByteArray reply)
        : m_reply(std::move(reply)) {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(&m_server);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray head =
                        socket->property("head").toByteArray() + socket->readAll();
                    socket->setProperty("head", head);
                    if (head.contains("\r\n\r\n") && !socket->property("answered").toBool()) {
                        socket->setProperty("answered", true);
                        ++m_requests;
                        socket->write(m_reply);
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int requests() const { return m_requests; }

private:
    QTcpServer m_server;
    QByteArray m_reply;
    int m_requests = 0;
};

constexpr qint64 NoLength = -2; // a body that the closing connection ends

QByteArray httpReply(const QByteArray &status, const QByteArray &headers, const QByteArray &body,
                     qint64 declaredLength = -1) {
    const QByteArray length =
        declaredLength == NoLength
            ? QByteArray()
            : "Content-Length: " +
                  QByteArray::number(declaredLength < 0 ? body.size() : declaredLength) + "\r\n";
    return "HTTP/1.1 " + status + "\r\n" + headers + length + "Connection: close\r\n\r\n" + body;
}

QByteArray resultHeader(const QString &tag, const QString &name, qint64 size, const QString &hash) {
    const QJsonObject entry{
        {QStringLiteral(".tag"), tag},
        {QStringLiteral("name"), name},
        {QStringLiteral("id"), QStringLiteral("id:x")},
        {QStringLiteral("path_lower"), QStringLiteral("/a.txt")},
        {QStringLiteral("path_display"), QStringLiteral("/a.txt")},
        {QStringLiteral("client_modified"), QStringLiteral("2026-01-02T03:04:05Z")},
        {QStringLiteral("server_modified"), QStringLiteral("2026-01-02T03:04:05Z")},
        {QStringLiteral("rev"), QStringLiteral("0123456789")},
        {QStringLiteral("size"), size},
        {QStringLiteral("content_hash"), hash}};
    return "Dropbox-API-Result: " + QJsonDocument(entry).toJson(QJsonDocument::Compact) + "\r\n";
}

} // namespace

class DropboxClientTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void routesRoundTripWithNonAsciiNames();
    void listingPagesThroughContinue();
    void largeFilesGoUpInSessions();
    void routeErrorsAreTyped_data();
    void routeErrorsAreTyped();
    void requestErrors_data();
    void requestErrors();
    void localFileProblemsSendNothing_data();
    void localFileProblemsSendNothing();
    void refusedServerAddressSendsNothing();
    void lyingRepliesAreRefused_data();
    void lyingRepliesAreRefused();
    void hostileDownloadBodies_data();
    void hostileDownloadBodies();
    void downloadedFileIsTheUsersAlone();
    void expiredTokenIsRefreshedOnceForAllRequests();
    void knownExpiryRefreshesBeforeSending();
    void failedRefreshIsAnUnauthorizedRequestError();
    void linkFlowStoresTokensInTheKeychain();
    void redirectOutcomes_data();
    void redirectOutcomes();
    void forgedRedirectsLeaveTheLinkWaiting();
    void unlinkRevokesForgetsAndCancels();
    void replyForAGoneContextIsDropped();

private:
    // One emulator for the whole run, emptied before each case.
    std::unique_ptr<DropboxEmulator> m_emulator;
};

void DropboxClientTest::initTestCase() {
    DropboxEmulator::Options options;
    options.appKey = AppKey; // the only client_id it accepts
    m_emulator = std::make_unique<DropboxEmulator>(options);
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
}

void DropboxClientTest::init() {
    QVERIFY(m_emulator->reset());
    QVERIFY(m_emulator->setConfig({{QStringLiteral("page_size"), 500},
                                   {QStringLiteral("latency_ms"), 0},
                                   {QStringLiteral("token_lifetime"), 14400},
                                   {QStringLiteral("deny_authorization"), false}}));
}

void DropboxClientTest::routesRoundTripWithNonAsciiNames() {
    Fixture f(*m_emulator);
    QVERIFY(f.linkWithIssuedTokens());
    UserClient *client = f.client();

    const QString folder = QStringLiteral("/Caf\u00e9 \u65e5\u8a18");
    const QString name = QString::fromUtf8("Notes \xF0\x9F\x93\x9D.txt"); // beyond the BMP
    const QString path = folder + QLatin1Char('/') + name;
    // More than one 4 MiB hash block, so the streamed content hash is checked across blocks.
    QByteArray content;
    for (int i = 0; content.size() < 4 * 1024 * 1024 + 4097; ++i) {
        content += QByteArray::number(qint64(i) * 7919) + ' ';
    }
    const QString source = f.sandbox.writeFile(QStringLiteral("source.txt"), content);

    const auto created =
        await<Metadata>([&](QObject *c, auto h) { client->createFolder(folder, false, c, h); });
    QVERIFY(created && created->succeeded());
    QVERIFY(created->result->isFolder());
    QCOMPARE(created->result->pathDisplay, folder);

    const auto uploaded = await<Metadata>(
        [&](QObject *c, auto h) { client->upload(path, source, WriteMode::add(), c, h); });
    QVERIFY(uploaded && uploaded->succeeded());
    QCOMPARE(uploaded->result->name, name);
    QCOMPARE(uploaded->result->size, content.size());
    QCOMPARE(f.emulator.fileContents(path), std::optional(content));

    const auto metadata =
        await<Metadata>([&](QObject *c, auto h) { client->getMetadata(path, c, h); });
    QVERIFY(metadata && metadata->succeeded());
    QCOMPARE(metadata->result->rev, uploaded->result->rev);
    QCOMPARE(metadata->result->contentHash, uploaded->result->contentHash);
    QCOMPARE(metadata->result->pathLower, path.toLower());

    const auto listing =
        await<ListFolderResult>([&](QObject *c, auto h) { client->listFolder(folder, c, h); });
    QVERIFY(listing && listing->succeeded());
    QCOMPARE(listing->result->entries.size(), 1);
    QCOMPARE(listing->result->entries.first().pathDisplay, path);
    QVERIFY(!listing->result->hasMore);

    // The download makes the file it was given.
    QVERIFY(QDir(f.sandbox.path()).mkpath(QStringLiteral("out")));
    const QString destination = f.sandbox.path() + QStringLiteral("/out/copy.txt");
    const auto downloaded = await<DownloadResult>(
        [&](QObject *c, auto h) { client->download(path, destination, c, h); });
    QVERIFY(downloaded && downloaded->succeeded());
    QCOMPARE(downloaded->result->destination, destination);
    QCOMPARE(downloaded->result->metadata.rev, uploaded->result->rev);
    QVERIFY(readFile(destination) == content);
    QCOMPARE(entriesOf(QFileInfo(destination).path()), QStringList{QStringLiteral("copy.txt")});

    const auto deleted =
        await<Metadata>([&](QObject *c, auto h) { client->deletePath(folder, c, h); });
    QVERIFY(deleted && deleted->succeeded());
    QVERIFY(deleted->result->isFolder());
    QVERIFY(f.emulator.tree().isEmpty());
}

void DropboxClientTest::listingPagesThroughContinue() {
    Fixture f(*m_emulator);
    QVERIFY(f.emulator.setConfig({{QStringLiteral("page_size"), 2}}));
    QVERIFY(f.linkWithIssuedTokens());
    QStringList expected;
    for (int i = 1; i <= 5; ++i) {
        const QString path = QStringLiteral("/Notes/%1.txt").arg(i);
        QVERIFY(f.emulator.putFile(path, QByteArray::number(i)));
        expected << path;
    }

    QStringList seen;
    int pages = 0;
    auto page = await<ListFolderResult>(
        [&](QObject *c, auto h) { f.client()->listFolder(QStringLiteral("/notes"), c, h); });
    while (true) {
        QVERIFY(page && page->succeeded());
        ++pages;
        for (const Metadata &entry : page->result->entries) {
            seen << entry.pathDisplay;
        }
        if (!page->result->hasMore) {
            break;
        }
        QVERIFY(pages < 10);
        const QString cursor = page->result->cursor;
        page = await<ListFolderResult>(
            [&](QObject *c, auto h) { f.client()->listFolderContinue(cursor, c, h); });
    }
    QVERIFY(pages >= 3);
    seen.sort();
    QCOMPARE(seen, expected);
}

void DropboxClientTest::largeFilesGoUpInSessions() {
    Fixture f(*m_emulator);
    QVERIFY(f.linkWithIssuedTokens());
    UserClient *client = f.client();
    // Limits far below Dropbox's, the same on both sides.
    constexpr qint64 limit = 256 * 1024;
    QVERIFY(m_emulator->setConfig({{QStringLiteral("max_upload_size"), limit}}));
    client->setUploadLimits({limit, 96 * 1024});
    const auto textOf = [](const QByteArray &seed) {
        QByteArray text;
        for (int i = 0; text.size() < 3 * limit + 1234; ++i) {
            text += seed + QByteArray::number(i) + '\n';
        }
        return text;
    };
    const QString path = QStringLiteral("/Large/file.txt");
    const auto routesSent = [&] {
        QStringList routes;
        for (const QJsonObject &request : m_emulator->requestLog()) {
            routes.append(request.value(QLatin1String("route")).toString());
        }
        return routes;
    };
    const auto upload = [&](const QByteArray &content, const WriteMode &mode) {
        const QString source = f.sandbox.writeFile(QStringLiteral("source.txt"), content);
        return await<Metadata>(
            [&](QObject *c, auto h) { client->upload(path, source, mode, c, h); });
    };

    // Start with the first piece, append the middle ones, finish with the last.
    const QByteArray first = textOf("first version, line ");
    QVERIFY(m_emulator->clearRequestLog());
    const auto added = upload(first, WriteMode::add());
    QVERIFY(added && added->succeeded());
    const QString start = QStringLiteral("files/upload_session/start");
    const QString append = QStringLiteral("files/upload_session/append_v2");
    const QString finish = QStringLiteral("files/upload_session/finish");
    QCOMPARE(routesSent(),
             QStringList({start, append, append, append, append, append, append, append, finish}));
    QCOMPARE(m_emulator->fileContents(path), std::optional(first));
    QCOMPARE(added->result->size, first.size());
    QCOMPARE(added->result->contentHash, ContentHash::ofData(first));

    // The commit replaces only the revision it names, as a single upload does.
    const QByteArray second = textOf("second version, line ");
    const auto updated = upload(second, WriteMode::update(added->result->rev));
    QVERIFY(updated && updated->succeeded());
    QCOMPARE(m_emulator->fileContents(path), std::optional(second));
    const auto stale =
        upload(textOf("stale version, line "), WriteMode::update(added->result->rev));
    QVERIFY(stale && stale->routeError);
    QVERIFY2(stale->routeError->is(QStringLiteral("path/conflict/file")),
             qPrintable(stale->routeError->tagPath()));
    QCOMPARE(m_emulator->fileContents(path), std::optional(second));

    // Sent whole, the same file is refused: the session is what carries it.
    client->setUploadLimits({4 * limit, limit});
    const auto whole = upload(first, WriteMode::update(updated->result->rev));
    QVERIFY(whole && whole->routeError);
    QVERIFY2(whole->routeError->is(QStringLiteral("payload_too_large")),
             qPrintable(whole->routeError->tagPath()));
    QCOMPARE(m_emulator->fileContents(path), std::optional(second));
}

void DropboxClientTest::routeErrorsAreTyped_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("injected"); // a 409 the emulator has no natural cause for
    QTest::addColumn<QString>("tagPath");
    QTest::newRow("download of a folder") << "download"
                                          << "/Folder" << QByteArray() << "path/not_file";
    QTest::newRow("download of nothing") << "download"
                                         << "/none.txt" << QByteArray() << "path/not_found";
    QTest::newRow("metadata of nothing") << "get_metadata"
                                         << "/none.txt" << QByteArray() << "path/not_found";
    QTest::newRow("listing of a file") << "list_folder"
                                       << "/file.txt" << QByteArray() << "path/not_folder";
    QTest::newRow("folder over a folder") << "create_folder"
                                          << "/folder" << QByteArray() << "path/conflict/folder";
    QTest::newRow("folder over a file") << "create_folder"
                                        << "/File.txt" << QByteArray() << "path/conflict/file";
    QTest::newRow("delete of nothing") << "delete"
                                       << "/none.txt" << QByteArray() << "path_lookup/not_found";
    QTest::newRow("delete not writable")
        << "delete"
        << "/file.txt"
        << QByteArray(R"({".tag":"path_write","path_write":{".tag":"no_write_permission"}})")
        << "path_write/no_write_permission";
    QTest::newRow("upload onto a folder") << "upload"
                                          << "/Folder" << QByteArray() << "path/conflict/folder";
    QTest::newRow("upload onto a file (add)")
        << "upload"
        << "/file.txt" << QByteArray() << "path/conflict/file";
}

void DropboxClientTest::routeErrorsAreTyped() {
    QFETCH(QString, route);
    QFETCH(QString, path);
    QFETCH(QByteArray, injected);
    QFETCH(QString, tagPath);
    Fixture f(*m_emulator);
    QVERIFY(f.linkWithIssuedTokens());
    QVERIFY(f.emulator.mkdir(QStringLiteral("/Folder")));
    QVERIFY(f.emulator.putFile(QStringLiteral("/file.txt"), "server text"));
    if (!injected.isEmpty()) {
        QVERIFY(f.emulator.addFault(
            {{QStringLiteral("route"), emulatorRoute(route)},
             {QStringLiteral("status"), 409},
             {QStringLiteral("error"), QJsonDocument::fromJson(injected).object()}}));
    }
    const QString localFile = route == QLatin1String("upload")
                                  ? f.sandbox.writeFile(QStringLiteral("up.txt"), "local text")
                                  : f.sandbox.path() + QStringLiteral("/down/file.txt");
    QDir().mkpath(f.sandbox.path() + QStringLiteral("/down"));

    const Outcome outcome = callRoute(f.client(), route, path, localFile);
    QVERIFY(outcome.answered);
    QVERIFY(!outcome.succeeded);
    QVERIFY2(!outcome.requestError, qPrintable(outcome.requestError.description()));
    QVERIFY(outcome.routeError);
    QCOMPARE(outcome.routeError->tagPath(), tagPath);
    // A failed download leaves nothing behind.
    QCOMPARE(entriesOf(f.sandbox.path() + QStringLiteral("/down")), QStringList());
    QCOMPARE(f.emulator.fileContents(QStringLiteral("/file.txt")),
             std::optional(QByteArray("server text")));
}

void DropboxClientTest::requestErrors_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("retryAfter");
    const int network = int(RequestErrorCode::Network);
    QTest::newRow("server error") << "get_metadata" << QByteArray(R"({"status":500})")
                                  << int(RequestErrorCode::ServerError) << -1;
    QTest::newRow("unavailable") << "list_folder" << QByteArray(R"({"status":503})")
                                 << int(RequestErrorCode::ServerError) << -1;
    QTest::newRow("rate limited") << "download" << QByteArray(R"({"status":429,"retry_after":7})")
                                  << int(RequestErrorCode::RateLimited) << 7;
    QTest::newRow("bad request") << "create_folder" << QByteArray(R"({"status":400})")
                                 << int(RequestErrorCode::BadRequest) << -1;
    QTest::newRow("teapot") << "delete" << QByteArray(R"({"status":418})")
                            << int(RequestErrorCode::UnexpectedStatus) << -1;
    QTest::newRow("dropped metadata")
        << "get_metadata" << QByteArray(R"({"drop":true})") << network << -1;
    QTest::newRow("dropped upload reply")
        << "upload" << QByteArray(R"({"drop":true})") << network << -1;
    QTest::newRow("dropped download")
        << "download" << QByteArray(R"({"drop":true})") << network << -1;
    QTest::newRow("truncated download")
        << "download" << QByteArray(R"({"truncate":true})") << network << -1;
    QTest::newRow("truncated listing")
        << "list_folder" << QByteArray(R"({"truncate":true})") << network << -1;
    QTest::newRow("endless listing") << "list_folder" << QByteArray(R"({"body":"endless"})")
                                     << int(RequestErrorCode::MalformedReply) << -1;
}

void DropboxClientTest::requestErrors() {
    QFETCH(QString, route);
    QFETCH(QByteArray, fault);
    QFETCH(int, code);
    QFETCH(int, retryAfter);
    Fixture f(*m_emulator);
    QVERIFY(f.linkWithIssuedTokens());
    QByteArray text;
    for (int i = 0; text.size() < 300'000; ++i) {
        text += "line " + QByteArray::number(i) + '\n';
    }
    QVERIFY(f.emulator.putFile(QStringLiteral("/file.txt"), text));
    QJsonObject faultObject = QJsonDocument::fromJson(fault).object();
    faultObject.insert(QStringLiteral("route"), emulatorRoute(route));
    QVERIFY(f.emulator.addFault(faultObject));

    // A download that fails leaves no partial file.
    QVERIFY(QDir(f.sandbox.path()).mkpath(QStringLiteral("down")));
    const QString localFile = route == QLatin1String("upload")
                                  ? f.sandbox.writeFile(QStringLiteral("up/new.txt"), text)
                                  : f.sandbox.path() + QStringLiteral("/down/file.txt");
    const QString path = route == QLatin1String("list_folder") ? QString()
                         : route == QLatin1String("upload")    ? QStringLiteral("/new.txt")
                                                               : QStringLiteral("/file.txt");
    const Outcome outcome = callRoute(f.client(), route, path, localFile);
    QVERIFY(outcome.answered);
    QVERIFY(!outcome.succeeded);
    QVERIFY(!outcome.routeError);
    QCOMPARE(outcome.requestError.domain(), RequestErrorDomain);
    QCOMPARE(outcome.requestError.code(), code);
    QCOMPARE(retryAfterSeconds(outcome.requestError), retryAfter);
    if (route == QLatin1String("download")) {
        QCOMPARE(entriesOf(QFileInfo(localFile).path()), QStringList());
    }
    // The next request goes through again.
    QVERIFY(callRoute(f.client(), QStringLiteral("get_metadata"), QStringLiteral("/file.txt"))
                .succeeded);
}

void DropboxClientTest::localFileProblemsSendNothing_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("localFile"); // relative to the sandbox
    QTest::newRow("upload of a missing file") << "upload"
                                              << "missing.txt";
    QTest::newRow("upload of a folder") << "upload"
                                        << "folder";
    QTest::newRow("download into a missing folder") << "download"
                                                    << "missing/file.txt";
    QTest::newRow("download onto an existing file") << "download"
                                                    << "kept.txt";
    QTest::newRow("download through a dangling link") << "download"
                                                      << "link.txt";
}

void DropboxClientTest::localFileProblemsSendNothing() {
    QFETCH(QString, route);
    QFETCH(QString, localFile);
    Fixture f(*m_emulator);
    QVERIFY(f.linkWithIssuedTokens());
    QVERIFY(f.emulator.putFile(QStringLiteral("/file.txt"), "text"));
    QVERIFY(QDir(f.sandbox.path()).mkpath(QStringLiteral("folder")));
    f.sandbox.writeFile(QStringLiteral("kept.txt"), "kept");
    QVERIFY(QFile::link(f.sandbox.path() + QStringLiteral("/nowhere.txt"),
                        f.sandbox.path() + QStringLiteral("/link.txt")));
    QVERIFY(f.emulator.clearRequestLog());

    const Outcome outcome = callRoute(f.client(), route, QStringLiteral("/file.txt"),
                                      f.sandbox.path() + QLatin1Char('/') + localFile);
    QVERIFY(outcome.answered);
    QVERIFY(isRequestError(outcome.requestError, RequestErrorCode::LocalFile));
    QCOMPARE(routesServed(f.emulator), QStringList());
    QVERIFY(!QFileInfo::exists(f.sandbox.path() + QStringLiteral("/missing")));
    QCOMPARE(readFile(f.sandbox.path() + QStringLiteral("/kept.txt")), QByteArray("kept"));
    QCOMPARE(QFileInfo(f.sandbox.path() + QStringLiteral("/link.txt")).symLinkTarget(),
             f.sandbox.path() + QStringLiteral("/nowhere.txt"));
    QVERIFY(!QFileInfo::exists(f.sandbox.path() + QStringLiteral("/nowhere.txt")));
}

void DropboxClientTest::refusedServerAddressSendsNothing() {
    Fixture f(*m_emulator);
    // Tokens must never travel in the clear to a remote host.
    const QByteArray saved = qgetenv("KELVORA_DROPBOX_API_URL");
    qputenv("KELVORA_DROPBOX_API_URL", "http://api.example.test");
    const bool linked = f.linkWithIssuedTokens();
    qputenv("KELVORA_DROPBOX_API_URL", saved);
    QVERIFY(linked);
    QVERIFY(f.emulator.clearRequestLog());

    const Outcome outcome =
        callRoute(f.client(), QStringLiteral("get_metadata"), QStringLiteral("/a"));
    QVERIFY(isRequestError(outcome.requestError, RequestErrorCode::Configuration));
    f.manager.setOpenURLHandler([](const QUrl &) { return true; });
    platform::Error error;
    QVERIFY(!f.manager.authorize(&error));
    QVERIFY(isRequestError(error, RequestErrorCode::Configuration));
    QCOMPARE(routesServed(f.emulator), QStringList());
}

void DropboxClientTest::lyingRepliesAreRefused_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code"); // 0: the reply is sound
    const QString hello = ContentHash::ofData("hello");
    const int malformed = int(RequestErrorCode::MalformedReply);
    const int refused = int(RequestErrorCode::RefusedDownload);
    const QByteArray ok = "200 OK";
    QTest::newRow("sound download")
        << "download" << httpReply(ok, resultHeader("file", "a.txt", 5, hello), "hello") << 0;
    QTest::newRow("sound download without a length")
        << "download" << httpReply(ok, resultHeader("file", "a.txt", 5, hello), "hello", NoLength)
        << 0;
    QTest::newRow("fewer bytes than the entry says")
        << "download" << httpReply(ok, resultHeader("file", "a.txt", 9, hello), "hello") << refused;
    QTest::newRow("more bytes than the entry says")
        << "download" << httpReply(ok, resultHeader("file", "a.txt", 5, hello), "hello world")
        << refused;
    QTest::newRow("more bytes than the entry says, without a length")
        << "download"
        << httpReply(ok, resultHeader("file", "a.txt", 5, hello), "hello world", NoLength)
        << refused;
    QTest::newRow("fewer bytes than the entry says, without a length")
        << "download" << httpReply(ok, resultHeader("file", "a.txt", 9, hello), "hello", NoLength)
        << int(RequestErrorCode::Network);
    QTest::newRow("other bytes than the hash says")
        << "download"
        << httpReply(ok, resultHeader("file", "a.txt", 5, ContentHash::ofData("world")), "hello")
        << refused;
    QTest::newRow("larger than any download")
        << "download" << httpReply(ok, resultHeader("file", "a.txt", qint64(1) << 40, hello), {})
        << refused;
    QTest::newRow("no result header") << "download" << httpReply(ok, {}, "hello") << malformed;
    QTest::newRow("result is a folder")
        << "download" << httpReply(ok, resultHeader("folder", "a.txt", 5, hello), "hello")
        << malformed;
    QTest::newRow("result names the parent")
        << "download" << httpReply(ok, resultHeader("file", "..", 5, hello), "hello") << malformed;
    QTest::newRow("connection ends early")
        << "download" << httpReply(ok, resultHeader("file", "a.txt", 9, hello), "hello", 9)
        << int(RequestErrorCode::Network);
    QTest::newRow("redirect elsewhere")
        << "download" << httpReply("302 Found", "Location: http://127.0.0.1:9/x\r\n", {})
        << int(RequestErrorCode::UnexpectedStatus);
    QTest::newRow("listing as a web page")
        << "list_folder" << httpReply(ok, "Content-Type: text/html\r\n", "<html></html>")
        << malformed;
    QTest::newRow("listing with more but no cursor")
        << "list_folder" << httpReply(ok, {}, R"({"entries":[],"has_more":true})") << malformed;
    QTest::newRow("listing with an unsafe entry")
        << "list_folder"
        << httpReply(ok, {},
                     R"({"entries":[{".tag":"folder","name":"..","id":"id:1","path_lower":"/..",)"
                     R"("path_display":"/.."}],"cursor":"c","has_more":false})")
        << malformed;
}

void DropboxClientTest::lyingRepliesAreRefused() {
    QFETCH(QString, route);
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    CannedServer server(reply);
    Fixture f(*m_emulator);
    const QByteArray savedApi = qgetenv("KELVORA_DROPBOX_API_URL");
    const QByteArray savedContent = qgetenv("KELVORA_DROPBOX_CONTENT_URL");
    qputenv("KELVORA_DROPBOX_API_URL", server.url().toUtf8());
    qputenv("KELVORA_DROPBOX_CONTENT_URL", server.url().toUtf8());
    const bool linked = f.linkWithIssuedTokens();
    qputenv("KELVORA_DROPBOX_API_URL", savedApi);
    qputenv("KELVORA_DROPBOX_CONTENT_URL", savedContent);
    QVERIFY(linked);

    QVERIFY(QDir(f.sandbox.path()).mkpath(QStringLiteral("down")));
    const QString destination = f.sandbox.path() + QStringLiteral("/down/a.txt");
    const Outcome outcome = callRoute(f.client(), route, QStringLiteral("/a.txt"), destination);
    QVERIFY(outcome.answered);
    // A refused reply is not asked for again. (Qt itself sends a request once more when the
    // connection closes before it read anything of the reply, which a busy machine can see.)
    if (code == int(RequestErrorCode::RefusedDownload)) {
        QCOMPARE(server.requests(), 1);
    }
    QVERIFY(!outcome.routeError);
    if (code == 0) {
        QVERIFY2(outcome.succeeded, qPrintable(outcome.requestError.description()));
        QCOMPARE(readFile(destination), QByteArray("hello"));
        return;
    }
    QCOMPARE(outcome.requestError.domain(), RequestErrorDomain);
    QCOMPARE(outcome.requestError.code(), code);
    QCOMPARE(entriesOf(QFileInfo(destination).path()), QStringList());
}

void DropboxClientTest::hostileDownloadBodies_data() {
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("size");       // of the file on the server
    QTest::addColumn<qint64>("maximum"); // the client's limit
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says"); // part of the error's description
    const int refused = int(RequestErrorCode::RefusedDownload);
    const int mebibyte = 1024 * 1024;
    QTest::newRow("endless body") << QByteArray(R"({"body":"endless"})") << 24 * mebibyte
                                  << qint64(64) * mebibyte << refused << "goes on past";
    QTest::newRow("body longer than its entry")
        << QByteArray(R"({"body":"oversize","extra_bytes":16777216})") << mebibyte
        << qint64(64) * mebibyte << refused << "announced";
    QTest::newRow("slow drip") << QByteArray(R"({"body":"drip","drip_ms":100})") << 40
                               << qint64(64) * mebibyte << int(RequestErrorCode::Network)
                               << "stalled";
    QTest::newRow("larger than the limit")
        << QByteArray("{}") << 64 * 1024 << qint64(60 * 1024) << refused << "larger than";
}

void DropboxClientTest::hostileDownloadBodies() {
    QFETCH(QByteArray, fault);
    QFETCH(int, size);
    QFETCH(qint64, maximum);
    QFETCH(int, code);
    QFETCH(QString, says);
    Fixture f(*m_emulator);
    QVERIFY(f.linkWithIssuedTokens());
    DownloadLimits limits;
    limits.maximumBytes = maximum;
    limits.stallWindowMs = 1000;
    limits.minimumBytesPerWindow = 1024;
    f.manager.setDownloadLimits(limits);
    // Numbered words, a thousand of them repeated: built in a moment even at 24 MiB.
    QByteArray words;
    for (int i = 0; i < 1000; ++i) {
        words += QByteArray::number(i) + ' ';
    }
    QByteArray content = words.repeated(int(size / words.size()) + 1);
    content.truncate(size);
    QVERIFY(f.emulator.putFile(QStringLiteral("/file.txt"), content));
    QJsonObject faultObject = QJsonDocument::fromJson(fault).object();
    faultObject.insert(QStringLiteral("route"), QStringLiteral("files/download"));
    QVERIFY(f.emulator.addFault(faultObject));
    QVERIFY(f.emulator.clearRequestLog());
    QVERIFY(QDir(f.sandbox.path()).mkpath(QStringLiteral("down")));
    const QString destination = f.sandbox.path() + QStringLiteral("/down/file.txt");

    Outcome outcome;
    qint64 peak = 0;
    {
        const HeapWatch heap;
        outcome = callRoute(f.client(), QStringLiteral("download"), QStringLiteral("/file.txt"),
                            destination);
        peak = heap.peakGrowth();
    }
    QVERIFY(outcome.answered);
    QCOMPARE(outcome.requestError.domain(), RequestErrorDomain);
    QCOMPARE(outcome.requestError.code(), code);
    QVERIFY2(outcome.requestError.description().contains(says),
             qPrintable(outcome.requestError.description()));
    // The body went to the disk as it came, never into memory whole: the endless body is read
    // up to its 24 MiB entry. The margin is for a loaded machine, where the network thread can
    // hand over several read buffers before the main thread takes them.
    QVERIFY2(peak < 16 * 1024 * 1024, qPrintable(QString::number(peak)));
    QCOMPARE(entriesOf(QFileInfo(destination).path()), QStringList());
    QCOMPARE(routesServed(f.emulator), QStringList{QStringLiteral("files/download 200")});

    // The server behaves again: the same download goes through.
    f.manager.setDownloadLimits({});
    QVERIFY(
        callRoute(f.client(), QStringLiteral("download"), QStringLiteral("/file.txt"), destination)
            .succeeded);
    QVERIFY(readFile(destination) == content);
}

// What comes down may be private, and only the caller knows who else may read it: the file is the
// user's alone, whatever the umask would let others do.
void DropboxClientTest::downloadedFileIsTheUsersAlone() {
    Fixture f(*m_emulator);
    QVERIFY(f.linkWithIssuedTokens());
    QVERIFY(f.emulator.putFile(QStringLiteral("/file.txt"), "text"));
    for (const mode_t mask : {mode_t(077), mode_t(022), mode_t(0)}) {
        const mode_t previous = ::umask(mask);
        const QString destination =
            f.sandbox.path() + QStringLiteral("/file-%1.txt").arg(mask, 3, 8, QLatin1Char('0'));
        const Outcome outcome = callRoute(f.client(), QStringLiteral("download"),
                                          QStringLiteral("/file.txt"), destination);
        ::umask(previous);
        QVERIFY2(outcome.succeeded, qPrintable(outcome.requestError.description()));
        struct stat status {};
        QCOMPARE(::lstat(QFile::encodeName(destination).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, mode_t(0600));
    }
}

void DropboxClientTest::expiredTokenIsRefreshedOnceForAllRequests() {
    Fixture f(*m_emulator);
    QVERIFY(f.linkWithIssuedTokens());
    QVERIFY(f.emulator.putFile(QStringLiteral("/file.txt"), "text"));
    const QString oldToken = f.storedToken(TokenStore::AccessTokenAccount);
    QVERIFY(f.emulator.expireTokens());
    QVERIFY(f.emulator.clearRequestLog());

    // Three requests meet the expired token at once; one refresh serves them all.
    QList<Reply<Metadata>> replies;
    QObject context;
    for (int i = 0; i < 3; ++i) {
        f.client()->getMetadata(QStringLiteral("/file.txt"), &context,
                                [&replies](const Reply<Metadata> &reply) { replies << reply; });
    }
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 3, ReplyTimeoutMs);
    for (const Reply<Metadata> &reply : replies) {
        QVERIFY2(reply.succeeded(), qPrintable(reply.requestError.description()));
    }
    const QStringList served = routesServed(f.emulator);
    QCOMPARE(served.count(QStringLiteral("oauth2/token 200")), 1);
    QCOMPARE(served.count(QStringLiteral("files/get_metadata 200")), 3);

    const QString newToken = f.storedToken(TokenStore::AccessTokenAccount);
    QVERIFY(!newToken.isEmpty());
    QVERIFY(newToken != oldToken);
    QVERIFY(!f.storedToken(TokenStore::RefreshTokenAccount).isEmpty());
}

void DropboxClientTest::knownExpiryRefreshesBeforeSending() {
    Fixture f(*m_emulator);
    QVERIFY(f.linkWithIssuedTokens(-10)); // stored as expired ten seconds ago
    QVERIFY(f.emulator.putFile(QStringLiteral("/file.txt"), "text"));
    QVERIFY(f.emulator.clearRequestLog());

    QVERIFY(callRoute(f.client(), QStringLiteral("get_metadata"), QStringLiteral("/file.txt"))
                .succeeded);
    QCOMPARE(routesServed(f.emulator), (QStringList{QStringLiteral("oauth2/token 200"),
                                                    QStringLiteral("files/get_metadata 200")}));
    const QDateTime expiry =
        QDateTime::fromString(f.storedToken(TokenStore::ExpiryAccount), Qt::ISODate);
    QVERIFY(expiry > QDateTime::currentDateTimeUtc());
}

void DropboxClientTest::failedRefreshIsAnUnauthorizedRequestError() {
    Fixture f(*m_emulator);
    QVERIFY(f.linkWithIssuedTokens());
    QVERIFY(f.emulator.expireTokens());
    QVERIFY(f.emulator.addFault({{QStringLiteral("route"), QStringLiteral("oauth2/token")},
                                 {QStringLiteral("status"), 400},
                                 {QStringLiteral("count"), 10}}));
    QVERIFY(f.emulator.clearRequestLog());

    const Outcome outcome = callRoute(f.client(), QStringLiteral("list_folder"), QString());
    QVERIFY(outcome.answered);
    QVERIFY(isRequestError(outcome.requestError, RequestErrorCode::Unauthorized));
    // Sent once, refused, one refresh tried: no loop.
    QCOMPARE(routesServed(f.emulator), (QStringList{QStringLiteral("files/list_folder 401"),
                                                    QStringLiteral("oauth2/token 400")}));
}

namespace {

// What the browser does with the authorisation page: it follows the redirect to the listener.
// Returns the listener's page.
QByteArray followInBrowser(const QUrl &authorizeUrl, QUrl *location) {
    QNetworkAccessManager browser;
    QNetworkRequest request(authorizeUrl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = browser.get(request);
    static_cast<void>(QTest::qWaitFor([reply] { return reply->isFinished(); }, ReplyTimeoutMs));
    *location = reply->header(QNetworkRequest::LocationHeader).toUrl();
    delete reply;
    if (!location->isValid()) {
        return {};
    }
    QNetworkReply *page = browser.get(QNetworkRequest(*location));
    static_cast<void>(QTest::qWaitFor([page] { return page->isFinished(); }, ReplyTimeoutMs));
    const QByteArray html = page->readAll();
    delete page;
    return html;
}

} // namespace

void DropboxClientTest::linkFlowStoresTokensInTheKeychain() {
    Fixture f(*m_emulator);
    f.manager.setupWithAppKey(AppKey);
    QVERIFY(!f.client());
    QUrl opened;
    f.manager.setOpenURLHandler([&opened](const QUrl &url) {
        opened = url;
        return true;
    });
    QSignalSpy redirects(&f.manager, &ClientsManager::redirectURLReceived);

    platform::Error error;
    QVERIFY2(f.manager.authorize(&error), qPrintable(error.description()));
    QCOMPARE(opened.path(), QStringLiteral("/oauth2/authorize"));
    const QUrlQuery query(opened);
    QCOMPARE(query.queryItemValue(QStringLiteral("client_id")), AppKey);
    QCOMPARE(query.queryItemValue(QStringLiteral("response_type")), QStringLiteral("code"));
    QCOMPARE(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    QCOMPARE(query.queryItemValue(QStringLiteral("token_access_type")), QStringLiteral("offline"));
    QVERIFY(query.queryItemValue(QStringLiteral("state")).size() >= 16);
    const QUrl redirectUri(
        query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    QCOMPARE(redirectUri.host(), QStringLiteral("127.0.0.1"));

    QUrl location;
    const QByteArray page = followInBrowser(opened, &location);
    QVERIFY(page.contains("return to Kelvora"));
    QTRY_COMPARE_WITH_TIMEOUT(redirects.size(), 1, ReplyTimeoutMs);
    const QUrl redirect = redirects.first().first().toUrl();
    QCOMPARE(redirect, location);

    std::optional<OAuthResult> result;
    QVERIFY(f.manager.handleRedirectURL(redirect, [&result](const OAuthResult &r) { result = r; }));
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), ReplyTimeoutMs);
    QVERIFY2(result->succeeded(), qPrintable(result->error.description()));
    QVERIFY(!result->accountId.isEmpty());
    QVERIFY(f.client());
    QVERIFY(!f.storedToken(TokenStore::AccessTokenAccount).isEmpty());
    QVERIFY(!f.storedToken(TokenStore::RefreshTokenAccount).isEmpty());
    QVERIFY(callRoute(f.client(), QStringLiteral("list_folder"), QString()).succeeded);

    // The listener was one-shot, and the same redirect is no longer this client's.
    QVERIFY(!f.manager.handleRedirectURL(redirect,
                                         [](const OAuthResult &) { QFAIL("answered twice"); }));
    QNetworkAccessManager browser;
    QNetworkReply *again = browser.get(QNetworkRequest(location));
    QVERIFY(QTest::qWaitFor([again] { return again->isFinished(); }, ReplyTimeoutMs));
    QVERIFY(again->error() != QNetworkReply::NoError);
    delete again;

    // A later start finds the account linked.
    ClientsManager restarted(f.keychain);
    restarted.setupWithAppKey(AppKey);
    QVERIFY(restarted.authorizedClient());
}

void DropboxClientTest::redirectOutcomes_data() {
    QTest::addColumn<bool>("deny");
    QTest::addColumn<QString>("tamper"); // query item replaced in the redirect
    QTest::addColumn<int>("kind");
    QTest::newRow("declined") << true << QString() << int(OAuthResult::Kind::Cancel);
    QTest::newRow("refused code") << false << QStringLiteral("code")
                                  << int(OAuthResult::Kind::Error);
}

void DropboxClientTest::redirectOutcomes() {
    QFETCH(bool, deny);
    QFETCH(QString, tamper);
    QFETCH(int, kind);
    Fixture f(*m_emulator);
    QVERIFY(f.emulator.setConfig({{QStringLiteral("deny_authorization"), deny}}));
    f.manager.setupWithAppKey(AppKey);
    QUrl opened;
    f.manager.setOpenURLHandler([&opened](const QUrl &url) {
        opened = url;
        return true;
    });
    QVERIFY(f.manager.authorize());

    // URLs that are not this flow's redirect give no result.
    const QUrl redirectUri(
        QUrlQuery(opened).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    QUrl otherPath = redirectUri;
    otherPath.setPath(QStringLiteral("/elsewhere"));
    const auto unexpected = [](const OAuthResult &) { QFAIL("not a redirect"); };
    QVERIFY(!f.manager.handleRedirectURL(QUrl(QStringLiteral("kelvora://new")), unexpected));
    QVERIFY(!f.manager.handleRedirectURL(otherPath, unexpected));

    QUrl location;
    followInBrowser(opened, &location);
    QVERIFY(location.isValid());
    QUrlQuery query(location);
    if (!tamper.isEmpty()) {
        query.removeAllQueryItems(tamper);
        query.addQueryItem(tamper, QStringLiteral("forged"));
    }
    location.setQuery(query);

    std::optional<OAuthResult> result;
    QVERIFY(f.manager.handleRedirectURL(location, [&result](const OAuthResult &r) { result = r; }));
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), ReplyTimeoutMs);
    QCOMPARE(int(result->kind), kind);
    QVERIFY(!result->error.description().isEmpty());
    QVERIFY(!f.client());
    QVERIFY(f.storedToken(TokenStore::AccessTokenAccount).isEmpty());
}

void DropboxClientTest::forgedRedirectsLeaveTheLinkWaiting() {
    Fixture f(*m_emulator);
    f.manager.setupWithAppKey(AppKey);
    QUrl opened;
    f.manager.setOpenURLHandler([&opened](const QUrl &url) {
        opened = url;
        return true;
    });
    QSignalSpy redirects(&f.manager, &ClientsManager::redirectURLReceived);
    QVERIFY(f.manager.authorize());
    const QUrl redirectUri(
        QUrlQuery(opened).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    const auto unexpected = [](const OAuthResult &) { QFAIL("a forged redirect was answered"); };

    // Another program on this machine sends the listener redirects of its own.
    QNetworkAccessManager local;
    for (const QString &query :
         {QStringLiteral("code=forged&state=forged"), QStringLiteral("code=forged"),
          QStringLiteral("error=access_denied&state=")}) {
        QUrl forged = redirectUri;
        forged.setQuery(query);
        QNetworkReply *reply = local.get(QNetworkRequest(forged));
        QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, ReplyTimeoutMs));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
        QVERIFY(reply->readAll().contains("goes on waiting"));
        delete reply;
        // ... or hands the application the URL itself.
        QVERIFY(f.manager.handleRedirectURL(forged, unexpected));
    }
    QVERIFY(f.manager.isAuthorizing());

    // The browser's own redirect still links the account.
    QUrl location;
    QVERIFY(followInBrowser(opened, &location).contains("return to Kelvora"));
    QTRY_COMPARE_WITH_TIMEOUT(redirects.size(), 1, ReplyTimeoutMs);
    QCOMPARE(redirects.first().first().toUrl(), location);
    std::optional<OAuthResult> result;
    QVERIFY(f.manager.handleRedirectURL(location, [&result](const OAuthResult &r) { result = r; }));
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), ReplyTimeoutMs);
    QVERIFY2(result->succeeded(), qPrintable(result->error.description()));
    QVERIFY(f.client());
    QTest::qWait(100);
    QCOMPARE(redirects.size(), 1);
}

void DropboxClientTest::unlinkRevokesForgetsAndCancels() {
    Fixture f(*m_emulator);
    QVERIFY(f.linkWithIssuedTokens());
    QVERIFY(f.emulator.putFile(QStringLiteral("/file.txt"), "text"));
    const QString accessToken = f.storedToken(TokenStore::AccessTokenAccount);
    QVERIFY(f.emulator.addFault({{QStringLiteral("route"), QStringLiteral("files/download")},
                                 {QStringLiteral("delay_ms"), 1500}}));

    // A download in flight when the account is unlinked ends (cancelled) and leaves no file.
    std::optional<Reply<DownloadResult>> inFlight;
    QObject context;
    const QString destination = f.sandbox.path() + QStringLiteral("/file.txt");
    const int busy = f.emulator.requestsInFlight();
    f.client()->download(QStringLiteral("/file.txt"), destination, &context,
                         [&inFlight](const Reply<DownloadResult> &reply) { inFlight = reply; });
    QVERIFY(QTest::qWaitFor([&] { return f.emulator.requestsInFlight() > busy; }, ReplyTimeoutMs));
    f.manager.unlinkAndResetClients();
    QVERIFY(!f.client());
    QTRY_VERIFY_WITH_TIMEOUT(inFlight.has_value(), ReplyTimeoutMs);
    QVERIFY(isRequestError(inFlight->requestError, RequestErrorCode::Cancelled));
    QVERIFY(!QFileInfo::exists(destination));

    for (const QString &account : {TokenStore::AccessTokenAccount, TokenStore::RefreshTokenAccount,
                                   TokenStore::ExpiryAccount, TokenStore::AccountIdAccount}) {
        QVERIFY2(f.storedToken(account).isEmpty(), qPrintable(account));
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        routesServed(f.emulator).contains(QStringLiteral("auth/token/revoke 200")), ReplyTimeoutMs);

    // The revoked token no longer works, and a later start is not linked.
    QNetworkAccessManager network;
    QNetworkRequest request(
        f.emulator.apiUrl().resolved(QUrl(QStringLiteral("/2/files/get_metadata"))));
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = network.post(request, R"({"path":"/file.txt"})");
    QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, ReplyTimeoutMs));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
    delete reply;
    ClientsManager restarted(f.keychain);
    restarted.setupWithAppKey(AppKey);
    QVERIFY(!restarted.authorizedClient());
}

void DropboxClientTest::replyForAGoneContextIsDropped() {
    Fixture f(*m_emulator);
    QVERIFY(f.linkWithIssuedTokens());
    QVERIFY(f.emulator.putFile(QStringLiteral("/file.txt"), "text"));
    QVERIFY(f.emulator.addFault({{QStringLiteral("route"), QStringLiteral("files/download")},
                                 {QStringLiteral("delay_ms"), 500}}));
    bool called = false;
    auto *context = new QObject;
    const QString destination = f.sandbox.path() + QStringLiteral("/file.txt");
    const int busy = f.emulator.requestsInFlight();
    f.client()->download(QStringLiteral("/file.txt"), destination, context,
                         [&called](const Reply<DownloadResult> &) { called = true; });
    QVERIFY(QTest::qWaitFor([&] { return f.emulator.requestsInFlight() > busy; }, ReplyTimeoutMs));
    delete context;
    // The emulator answers the download after its context went; a later call of the same
    // client is answered after that. Nothing may reach the handler of the gone context.
    QTRY_VERIFY_WITH_TIMEOUT(
        routesServed(f.emulator).contains(QStringLiteral("files/download 200")), ReplyTimeoutMs);
    QVERIFY(callRoute(f.client(), QStringLiteral("get_metadata"), QStringLiteral("/file.txt"))
                .succeeded);
    QVERIFY(!called);
    QVERIFY(!QFileInfo::exists(destination));
}

QTEST_GUILESS_MAIN(DropboxClientTest)
#include "tst_dropboxclient.moc"
