#include "dropbox/DropboxEmulator.h"

#include "components/dropbox/Credentials.h"
#include "components/dropbox/TokenStore.h"
#include "dropbox/LoopbackRelay.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QtDebug>

#include <memory>

namespace {

constexpr int StartTimeoutMs = 20'000;
constexpr int ControlTimeoutMs = 20'000;

const char *const EnvironmentVariables[] = {
    "KELVORA_DROPBOX_API_URL", "KELVORA_DROPBOX_CONTENT_URL", "KELVORA_DROPBOX_AUTH_URL"};

QString emulatorScript() {
    // CTest sets KELVORA_SOURCE_DIR for every test.
    return qEnvironmentVariable("KELVORA_SOURCE_DIR") +
           QStringLiteral("/tools/dropbox-emulator/dropbox_emulator.py");
}

} // namespace

DropboxEmulator::DropboxEmulator()
    : DropboxEmulator(Options()) {}

DropboxEmulator::DropboxEmulator(const Options &options) {
    start(options);
    if (isRunning() && options.switchableNetwork) {
        m_apiRelay = std::make_unique<LoopbackRelay>(quint16(m_api.port()));
        m_contentRelay = std::make_unique<LoopbackRelay>(quint16(m_content.port()));
        if (!m_apiRelay->open() || !m_contentRelay->open()) {
            m_error = QStringLiteral("the relays to the Dropbox emulator could not listen");
            m_api = QUrl();
            return;
        }
        m_api.setPort(m_apiRelay->port());
        m_content.setPort(m_contentRelay->port());
    }
    if (isRunning()) {
        setEnvironment();
    }
}

DropboxEmulator::~DropboxEmulator() {
    restoreEnvironment();
    m_apiRelay.reset();
    m_contentRelay.reset();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel(); // the emulator ends when its stdin closes
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

void DropboxEmulator::start(const Options &options) {
    QStringList arguments{emulatorScript(), QStringLiteral("--api-port"), QStringLiteral("0"),
                          QStringLiteral("--content-port"), QStringLiteral("0")};
    if (options.pageSize > 0) {
        arguments << QStringLiteral("--page-size") << QString::number(options.pageSize);
    }
    if (options.tokenLifetime > 0) {
        arguments << QStringLiteral("--token-lifetime") << QString::number(options.tokenLifetime);
    }
    if (options.latencyMs > 0) {
        arguments << QStringLiteral("--latency-ms") << QString::number(options.latencyMs);
    }
    if (!options.appKey.isEmpty()) {
        arguments << QStringLiteral("--app-key") << options.appKey;
    }
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(StartTimeoutMs)) {
        m_error = QStringLiteral("the Dropbox emulator did not start: ") + m_process.errorString();
        return;
    }
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!m_process.canReadLine() && !deadline.hasExpired() &&
           m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    const QByteArray line = m_process.readLine();
    const QJsonObject urls = QJsonDocument::fromJson(line).object();
    m_api = QUrl(urls.value(QLatin1String("api")).toString());
    m_content = QUrl(urls.value(QLatin1String("content")).toString());
    m_auth = QUrl(urls.value(QLatin1String("auth")).toString());
    m_control = QUrl(urls.value(QLatin1String("control")).toString());
    if (!m_api.isValid() || !m_content.isValid() || !m_control.isValid()) {
        m_error = QStringLiteral("the Dropbox emulator did not announce its addresses: ") +
                  QString::fromUtf8(line + m_process.readAllStandardError());
        m_api = QUrl();
    }
}

void DropboxEmulator::setEnvironment() {
    const QUrl values[] = {m_api, m_content, m_auth};
    for (int i = 0; i < 3; ++i) {
        const char *name = EnvironmentVariables[i];
        m_savedEnvironment.append(
            {name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        qputenv(name, values[i].toString().toUtf8());
    }
}

void DropboxEmulator::restoreEnvironment() {
    for (const auto &[name, value] : m_savedEnvironment) {
        if (value) {
            qputenv(name.constData(), *value);
        } else {
            qunsetenv(name.constData());
        }
    }
    m_savedEnvironment.clear();
}

std::optional<QByteArray> DropboxEmulator::control(const QByteArray &method, const QString &name,
                                                   const QByteArray &body, const QUrlQuery *query) {
    if (!isRunning()) {
        qWarning() << "Dropbox emulator not running:" << m_error;
        return std::nullopt;
    }
    QUrl url = m_control;
    url.setPath(url.path() + QLatin1Char('/') + name);
    if (query) {
        url.setQuery(*query);
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(ControlTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->isFinished() ? reply->readAll() : QByteArray();
    const bool finished = reply->isFinished();
    reply->abort();
    reply->deleteLater();
    if (!finished || status != 200) {
        qWarning().noquote() << "Dropbox emulator control" << method << name << "failed:" << status
                             << QString::fromUtf8(answer.left(300));
        return std::nullopt;
    }
    return answer;
}

std::optional<QJsonObject> DropboxEmulator::controlObject(const QByteArray &method,
                                                          const QString &name,
                                                          const QJsonObject &body) {
    const std::optional<QByteArray> answer =
        control(method, name, QJsonDocument(body).toJson(QJsonDocument::Compact));
    if (!answer) {
        return std::nullopt;
    }
    return QJsonDocument::fromJson(*answer).object();
}

QList<QJsonObject> DropboxEmulator::controlList(const QString &name, const QString &key) {
    QList<QJsonObject> items;
    const std::optional<QByteArray> answer = control("GET", name);
    if (answer) {
        for (const QJsonValue &value :
             QJsonDocument::fromJson(*answer).object().value(key).toArray()) {
            items.append(value.toObject());
        }
    }
    return items;
}

std::optional<QJsonObject> DropboxEmulator::putFile(const QString &path, const QByteArray &contents,
                                                    const QString &clientModified) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("path"), QString::fromLatin1(QUrl::toPercentEncoding(path)));
    if (!clientModified.isEmpty()) {
        query.addQueryItem(QStringLiteral("client_modified"),
                           QString::fromLatin1(QUrl::toPercentEncoding(clientModified)));
    }
    const std::optional<QByteArray> answer =
        control("PUT", QStringLiteral("file"), contents, &query);
    if (!answer) {
        return std::nullopt;
    }
    return QJsonDocument::fromJson(*answer).object();
}

std::optional<QJsonObject> DropboxEmulator::mkdir(const QString &path) {
    return controlObject("POST", QStringLiteral("mkdir"), {{QStringLiteral("path"), path}});
}

bool DropboxEmulator::remove(const QString &path) {
    return controlObject("POST", QStringLiteral("delete"), {{QStringLiteral("path"), path}})
        .has_value();
}

bool DropboxEmulator::move(const QString &fromPath, const QString &toPath) {
    return controlObject(
               "POST", QStringLiteral("move"),
               {{QStringLiteral("from_path"), fromPath}, {QStringLiteral("to_path"), toPath}})
        .has_value();
}

QList<QJsonObject> DropboxEmulator::tree() {
    return controlList(QStringLiteral("tree"), QStringLiteral("entries"));
}

std::optional<QByteArray> DropboxEmulator::fileContents(const QString &path) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("path"), QString::fromLatin1(QUrl::toPercentEncoding(path)));
    return control("GET", QStringLiteral("file"), {}, &query);
}

bool DropboxEmulator::reset() {
    return controlObject("POST", QStringLiteral("reset"), {}).has_value();
}

bool DropboxEmulator::setConfig(const QJsonObject &config) {
    return controlObject("POST", QStringLiteral("config"), config).has_value();
}

bool DropboxEmulator::addFault(const QJsonObject &fault) {
    return controlObject("POST", QStringLiteral("faults"), fault).has_value();
}

bool DropboxEmulator::clearFaults() {
    return control("DELETE", QStringLiteral("faults")).has_value();
}

QList<QJsonObject> DropboxEmulator::requestLog() {
    return controlList(QStringLiteral("log"), QStringLiteral("requests"));
}

bool DropboxEmulator::clearRequestLog() {
    return control("DELETE", QStringLiteral("log")).has_value();
}

bool DropboxEmulator::setReachable(bool reachable) {
    if (!m_apiRelay || !m_contentRelay) {
        return false;
    }
    if (!reachable) {
        m_apiRelay->close();
        m_contentRelay->close();
        return true;
    }
    return m_apiRelay->open() && m_contentRelay->open();
}

int DropboxEmulator::requestsInFlight() {
    const std::optional<QByteArray> answer = control("GET", QStringLiteral("log"));
    return answer ? QJsonDocument::fromJson(*answer)
                        .object()
                        .value(QLatin1String("in_flight"))
                        .toInt(-1)
                  : -1;
}

int DropboxEmulator::heldReplies() {
    const std::optional<QByteArray> answer = control("GET", QStringLiteral("held"));
    return answer ? QJsonDocument::fromJson(*answer).object().value(QLatin1String("held")).toInt(-1)
                  : -1;
}

bool DropboxEmulator::releaseHeldReplies() {
    return control("POST", QStringLiteral("release"), "{}").has_value();
}

bool DropboxEmulator::waitUntilQuiet(int quietMs, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QElapsedTimer quiet;
    qsizetype served = -1;
    while (!deadline.hasExpired()) {
        const std::optional<QByteArray> answer = control("GET", QStringLiteral("log"));
        if (!answer) {
            return false;
        }
        const QJsonObject log = QJsonDocument::fromJson(*answer).object();
        const qsizetype count = log.value(QLatin1String("requests")).toArray().size();
        if (count != served || log.value(QLatin1String("in_flight")).toInt() != 0) {
            served = count;
            quiet.start();
        } else if (quiet.hasExpired(quietMs)) {
            return true;
        }
        QTest::qWait(20);
    }
    return false;
}

QJsonObject DropboxEmulator::issueTokens() {
    return controlObject("POST", QStringLiteral("tokens"), {}).value_or(QJsonObject());
}

bool DropboxEmulator::expireTokens() {
    return controlObject("POST", QStringLiteral("expire_tokens"), {}).has_value();
}

bool DropboxEmulator::storeIssuedTokens(platform::Keychain &keychain, int expiresInSeconds) {
    const QJsonObject tokens = issueTokens();
    dropbox::Credentials credentials;
    credentials.accessToken = tokens.value(QLatin1String("access_token")).toString();
    credentials.refreshToken = tokens.value(QLatin1String("refresh_token")).toString();
    credentials.accountId = tokens.value(QLatin1String("account_id")).toString();
    const int lifetime =
        expiresInSeconds ? expiresInSeconds : tokens.value(QLatin1String("expires_in")).toInt();
    credentials.expiresAt = QDateTime::currentDateTimeUtc().addSecs(lifetime);
    dropbox::TokenStore store(keychain);
    return !credentials.accessToken.isEmpty() && store.save(credentials);
}

bool DropboxEmulator::followInBrowser(const QUrl &authorizeUrl, int timeoutMs) {
    QNetworkAccessManager browser;
    std::unique_ptr<QNetworkReply> reply(browser.get(QNetworkRequest(authorizeUrl)));
    return QTest::qWaitFor([&reply] { return reply->isFinished(); }, timeoutMs);
}
