#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <memory>
#include <optional>

// Runs the local Dropbox emulator (tools/dropbox-emulator) for as long as the object lives and
// points the client at it: the KELVORA_DROPBOX_API_URL, _CONTENT_URL and _AUTH_URL environment
// variables are set for that time and restored afterwards (the client reads them when it is set
// up, so make the emulator first). The control helpers block (a local
// event loop) until the emulator answered; they warn and return false or nothing on failure.
//
//     DropboxEmulator emulator;
//     QVERIFY2(emulator.isRunning(), qPrintable(emulator.errorString()));
//     emulator.putFile("/Notes/a.txt", "hello");
//     platform::Keychain keychain(platform::Keychain::Backend::PrivateFile);
//     QVERIFY(emulator.storeIssuedTokens(keychain)); // as if linked earlier
//     dropbox::ClientsManager manager(keychain);
//     manager.setupWithAppKey("any");                 // manager.authorizedClient() is ready
namespace platform {
class Keychain;
}
class LoopbackRelay;

class DropboxEmulator {
public:
    struct Options {
        int pageSize = 0;      // entries per listing page; 0 keeps the emulator's default
        int tokenLifetime = 0; // seconds; 0 keeps the default
        int latencyMs = 0;
        QString appKey; // the only client_id accepted; empty accepts any
        // Kelvora reaches the API and content hosts through loopback relays, which
        // setReachable(false) closes as a network that goes away.
        bool switchableNetwork = false;
    };

    DropboxEmulator();
    explicit DropboxEmulator(const Options &options);
    ~DropboxEmulator();

    DropboxEmulator(const DropboxEmulator &) = delete;
    DropboxEmulator &operator=(const DropboxEmulator &) = delete;

    bool isRunning() const { return m_process.state() == QProcess::Running && m_api.isValid(); }
    const QString &errorString() const { return m_error; }

    // Whether Kelvora can reach the API and content hosts (with switchableNetwork): unreachable,
    // connections to them are refused and those under way are cut. False when it cannot be set.
    bool setReachable(bool reachable);

    // The addresses Kelvora is pointed at.
    const QUrl &apiUrl() const { return m_api; }
    const QUrl &contentUrl() const { return m_content; }
    const QUrl &authUrl() const { return m_auth; }

    // The file tree. Metadata objects are as the API returns them.
    std::optional<QJsonObject> putFile(const QString &path, const QByteArray &contents,
                                       const QString &clientModified = {});
    std::optional<QJsonObject> mkdir(const QString &path);
    bool remove(const QString &path);
    bool move(const QString &fromPath, const QString &toPath);
    QList<QJsonObject> tree();
    std::optional<QByteArray> fileContents(const QString &path);
    bool reset();

    // Behaviour: {"latency_ms", "page_size", "token_lifetime", "deny_authorization"}.
    bool setConfig(const QJsonObject &config);
    // {"route": "files/download" or "*", "status", "count", "probability", "seed", "delay_ms",
    //  "retry_after", "drop", "truncate", "body" ("endless", "oversize", "drip"), "extra_bytes",
    //  "drip_ms", "hold", "error"}
    bool addFault(const QJsonObject &fault);
    bool clearFaults();
    // The replies a "hold" fault keeps half sent (-1 when it could not be asked), and the rest of
    // them sent.
    int heldReplies();
    bool releaseHeldReplies();

    // Requests served: {"route", "status", "path", "started", "time", "method", "host", "fault"?}.
    QList<QJsonObject> requestLog();
    bool clearRequestLog();
    // Requests the emulator has taken and not yet wholly answered (a delayed reply, a body still
    // being sent); -1 when it could not be asked.
    int requestsInFlight();
    // Spins the event loop until the emulator has answered every request it took and none came
    // for quietMs: what a test waits for before it checks that nothing more was asked, or that
    // a late reply did no harm. False when that did not come to pass within timeoutMs.
    bool waitUntilQuiet(int quietMs = 300, int timeoutMs = 20000);

    // A linked account's tokens: {"access_token", "refresh_token", "expires_in", "account_id",
    // "uid"}; empty when the call failed.
    QJsonObject issueTokens();
    bool expireTokens();
    // Issues tokens and stores them where the Dropbox client keeps its authorisation, so that a
    // client set up with this keychain afterwards starts linked. expiresInSeconds overrides the
    // expiry the client believes (negative: already expired); 0 keeps the emulator's.
    bool storeIssuedTokens(platform::Keychain &keychain, int expiresInSeconds = 0);

    // What the user's browser does with the authorisation page a link flow opens: it loads the
    // page and follows it back to the address the flow listens on. False when that did not end
    // within timeoutMs.
    static bool followInBrowser(const QUrl &authorizeUrl, int timeoutMs = 10000);

    // One control call; the reply body, or nothing when the emulator answered another status
    // than 200 (or not at all).
    std::optional<QByteArray> control(const QByteArray &method, const QString &name,
                                      const QByteArray &body = {},
                                      const QUrlQuery *query = nullptr);

private:
    void start(const Options &options);
    void setEnvironment();
    void restoreEnvironment();
    std::optional<QJsonObject> controlObject(const QByteArray &method, const QString &name,
                                             const QJsonObject &body);
    QList<QJsonObject> controlList(const QString &name, const QString &key);

    QProcess m_process;
    QNetworkAccessManager m_network;
    QUrl m_api;
    QUrl m_content;
    QUrl m_auth;
    QUrl m_control;
    QString m_error;
    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_savedEnvironment;
    std::unique_ptr<LoopbackRelay> m_apiRelay;
    std::unique_ptr<LoopbackRelay> m_contentRelay;
};
