#include "components/dropbox/ArgCoding.h"
#include "components/dropbox/ClientsManager.h"
#include "components/dropbox/Endpoints.h"
#include "components/dropbox/Metadata.h"
#include "components/dropbox/RequestError.h"
#include "components/dropbox/RouteError.h"

#include <QJsonDocument>
#include <QTest>

using namespace dropbox;

// The pieces of the wire format that need no server: header escaping, error unions, entries
// and the server addresses a build may be pointed at.
class DropboxWireTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headerArgumentIsAsciiAndRoundTrips_data();
    void headerArgumentIsAsciiAndRoundTrips();
    void routeErrorTagPaths_data();
    void routeErrorTagPaths();
    void routeErrorPrefixMatchesWholeTags();
    void entriesAreReadOrRefused_data();
    void entriesAreReadOrRefused();
    void serverAddresses_data();
    void serverAddresses();
    void appKeyEnvironmentOverridesTheBuild();
};

void DropboxWireTest::headerArgumentIsAsciiAndRoundTrips_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("escaped");
    QTest::newRow("ascii") << QStringLiteral("/Notes/a b.txt") << QByteArray("/Notes/a b.txt");
    QTest::newRow("latin") << QStringLiteral("/Caf\u00e9.txt") << QByteArray("/Caf\\u00e9.txt");
    QTest::newRow("cjk") << QStringLiteral("/\u65e5\u8a18.txt")
                         << QByteArray("/\\u65e5\\u8a18.txt");
    QTest::newRow("beyond the BMP") << QString::fromUtf8("/\xF0\x9F\x93\x9D notes.txt")
                                    << QByteArray("/\\ud83d\\udcdd notes.txt");
    QTest::newRow("delete character") << QStringLiteral("/a\u007fb") << QByteArray("/a\\u007fb");
    QTest::newRow("tilde stays") << QStringLiteral("/~x") << QByteArray("/~x");
}

void DropboxWireTest::headerArgumentIsAsciiAndRoundTrips() {
    QFETCH(QString, path);
    QFETCH(QByteArray, escaped);
    const QJsonObject argument{{QStringLiteral("path"), path}};
    const QByteArray header = ArgCoding::headerValue(argument);
    QCOMPARE(header, QByteArray("{\"path\":\"") + escaped + "\"}");
    for (const char byte : header) {
        QVERIFY2(uchar(byte) >= 0x20 && uchar(byte) <= 0x7E, header.constData());
    }
    platform::Error error;
    QCOMPARE(ArgCoding::objectFromHeader(header, &error), argument);
    QVERIFY(!error);
}

void DropboxWireTest::routeErrorTagPaths_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("tagPath");
    QTest::newRow("lookup not found")
        << QByteArray(
               R"({"error_summary":"path/not_found/..","error":{".tag":"path","path":{".tag":"not_found"}}})")
        << "path/not_found";
    QTest::newRow("download of a folder")
        << QByteArray(R"({"error":{".tag":"path","path":{".tag":"not_file"}}})") << "path/not_file";
    QTest::newRow("create folder conflict")
        << QByteArray(
               R"({"error":{".tag":"path","path":{".tag":"conflict","conflict":{".tag":"folder"}}}})")
        << "path/conflict/folder";
    QTest::newRow("delete lookup")
        << QByteArray(R"({"error":{".tag":"path_lookup","path_lookup":{".tag":"not_found"}}})")
        << "path_lookup/not_found";
    QTest::newRow("delete write")
        << QByteArray(
               R"({"error":{".tag":"path_write","path_write":{".tag":"no_write_permission"}}})")
        << "path_write/no_write_permission";
    QTest::newRow("upload reason")
        << QByteArray(
               R"({"error":{".tag":"path","reason":{".tag":"conflict","conflict":{".tag":"file"}},"upload_session_id":"x"}})")
        << "path/conflict/file";
    QTest::newRow("malformed path with text")
        << QByteArray(
               R"({"error":{".tag":"path","path":{".tag":"malformed_path","malformed_path":"bad"}}})")
        << "path/malformed_path";
    QTest::newRow("void member") << QByteArray(R"({"error":{".tag":"too_many_files"}})")
                                 << "too_many_files";
    QTest::newRow("not json") << QByteArray("<html>409</html>") << QString();
    QTest::newRow("no union") << QByteArray(R"({"error_summary":"x"})") << QString();
}

void DropboxWireTest::routeErrorTagPaths() {
    QFETCH(QByteArray, body);
    QFETCH(QString, tagPath);
    platform::Error error;
    const std::optional<RouteError> routeError = RouteError::fromReplyBody(body, &error);
    if (tagPath.isEmpty()) {
        QVERIFY(!routeError);
        QVERIFY(isRequestError(error, RequestErrorCode::MalformedReply));
        return;
    }
    QVERIFY(routeError);
    QVERIFY(!error);
    QCOMPARE(routeError->tagPath(), tagPath);
}

void DropboxWireTest::routeErrorPrefixMatchesWholeTags() {
    const std::optional<RouteError> conflict = RouteError::fromReplyBody(
        R"({"error":{".tag":"path","path":{".tag":"conflict","conflict":{".tag":"file"}}}})");
    QVERIFY(conflict);
    QVERIFY(conflict->is(QStringLiteral("path")));
    QVERIFY(conflict->is(QStringLiteral("path/conflict")));
    QVERIFY(conflict->is(QStringLiteral("path/conflict/file")));
    QVERIFY(!conflict->is(QStringLiteral("path/conf")));
    QVERIFY(!conflict->is(QStringLiteral("path_lookup")));
    QVERIFY(!conflict->is(QStringLiteral("path/conflict/file/more")));
}

void DropboxWireTest::entriesAreReadOrRefused_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("accepted");
    const QByteArray file =
        R"({".tag":"file","name":"a.txt","id":"id:1","path_lower":"/n/a.txt","path_display":"/N/a.txt",)"
        R"("client_modified":"2026-01-02T03:04:05Z","server_modified":"2026-01-02T03:04:06Z",)"
        R"("rev":"0123456789","size":5,"content_hash":"ab"})";
    QTest::newRow("file") << file << true;
    QTest::newRow("folder")
        << QByteArray(
               R"({".tag":"folder","name":"N","id":"id:2","path_lower":"/n","path_display":"/N"})")
        << true;
    QTest::newRow("deleted")
        << QByteArray(R"({".tag":"deleted","name":"N","path_lower":"/n","path_display":"/N"})")
        << true;
    QTest::newRow("parent name") << QByteArray(file).replace("\"a.txt\"", "\"..\"") << false;
    QTest::newRow("slash in name") << QByteArray(file).replace("\"a.txt\"", "\"x/a.txt\"") << false;
    QTest::newRow("dot-dot in path")
        << QByteArray(file).replace("/N/a.txt", "/N/../../a.txt") << false;
    QTest::newRow("relative path")
        << QByteArray(file).replace("\"/N/a.txt\"", "\"a.txt\"") << false;
    QTest::newRow("empty component") << QByteArray(file).replace("/n/a.txt", "/n//a.txt") << false;
    QTest::newRow("local time") << QByteArray(file).replace("03:04:06Z", "03:04:06") << false;
    QTest::newRow("negative size")
        << QByteArray(file).replace("\"size\":5", "\"size\":-5") << false;
    QTest::newRow("fractional size")
        << QByteArray(file).replace("\"size\":5", "\"size\":5.5") << false;
    QTest::newRow("size as text") << QByteArray(file).replace("\"size\":5", "\"size\":\"5\"")
                                  << false;
    QTest::newRow("no revision") << QByteArray(file).replace("\"rev\"", "\"revision\"") << false;
    QTest::newRow("unknown kind") << QByteArray(file).replace("\"file\"", "\"link\"") << false;
}

void DropboxWireTest::entriesAreReadOrRefused() {
    QFETCH(QByteArray, json);
    QFETCH(bool, accepted);
    platform::Error error;
    const std::optional<Metadata> entry =
        Metadata::fromJson(QJsonDocument::fromJson(json).object(), &error);
    QCOMPARE(entry.has_value(), accepted);
    QCOMPARE(bool(error), !accepted);
    if (entry && entry->isFile()) {
        QCOMPARE(entry->pathDisplay, QStringLiteral("/N/a.txt"));
        QCOMPARE(entry->serverModified, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 6), Qt::UTC));
        QCOMPARE(entry->size, 5);
    }
}

void DropboxWireTest::serverAddresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << "https://api.example.test" << true;
    QTest::newRow("http loopback v4") << "http://127.0.0.1:8080" << true;
    QTest::newRow("http loopback other") << "http://127.8.9.10:8080" << true;
    QTest::newRow("http loopback v6") << "http://[::1]:8080" << true;
    QTest::newRow("http localhost") << "http://LocalHost:8080" << true;
    QTest::newRow("http remote") << "http://api.example.test" << false;
    QTest::newRow("http private net") << "http://192.168.1.5" << false;
    QTest::newRow("localhost lookalike") << "http://localhost.example.test" << false;
    QTest::newRow("ftp") << "ftp://127.0.0.1" << false;
    QTest::newRow("no host") << "https://" << false;
    QTest::newRow("user info") << "https://user@api.example.test" << false;
}

void DropboxWireTest::serverAddresses() {
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QCOMPARE(Endpoints::isAcceptableBase(QUrl(url, QUrl::StrictMode)), accepted);

    qputenv("KELVORA_DROPBOX_CONTENT_URL", url.toUtf8());
    const Endpoints endpoints = Endpoints::fromEnvironment();
    qunsetenv("KELVORA_DROPBOX_CONTENT_URL");
    QCOMPARE(bool(endpoints.error()), !accepted);
    const QUrl download = endpoints.contentUrl(QStringLiteral("files/download"));
    if (accepted) {
        QCOMPARE(download.host(), QUrl(url).host());
    } else {
        QCOMPARE(download.toString(),
                 QStringLiteral("https://content.dropboxapi.com/2/files/download"));
    }
}

void DropboxWireTest::appKeyEnvironmentOverridesTheBuild() {
    qputenv("KELVORA_DROPBOX_APP_KEY", "key-from-the-environment");
    const QString overridden = ClientsManager::appKeyFromBuildSettings();
    qunsetenv("KELVORA_DROPBOX_APP_KEY");
    QCOMPARE(overridden, QStringLiteral("key-from-the-environment"));
    QVERIFY(ClientsManager::appKeyFromBuildSettings() != overridden);
}

QTEST_GUILESS_MAIN(DropboxWireTest)
#include "tst_dropboxwire.moc"
