#include "components/dropbox/RedirectListener.h"

#include "components/dropbox/RequestError.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace dropbox {

namespace {

const QString RedirectPath = QStringLiteral("/oauth-redirect");
constexpr qsizetype MaximumRequestHead = 16 * 1024;
constexpr int ConnectionTimeoutMs = 10'000;

const QByteArray ReturnPage = QByteArrayLiteral(
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Kelvora</title></head>"
    "<body style=\"font-family: sans-serif; margin: 3em;\"><h1>Kelvora</h1>"
    "<p>The Dropbox authorisation has been handed to Kelvora. You may close this page and "
    "return to Kelvora.</p></body></html>\n");

const QByteArray ForeignRedirectPage = QByteArrayLiteral(
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Kelvora</title></head>"
    "<body style=\"font-family: sans-serif; margin: 3em;\"><h1>Kelvora</h1>"
    "<p>This is not the answer to Kelvora's request to link a Dropbox account. Kelvora goes on "
    "waiting for it.</p></body></html>\n");

const QByteArray NotFoundPage = QByteArrayLiteral(
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Not found</title></head>"
    "<body><p>Not found.</p></body></html>\n");

} // namespace

RedirectListener::RedirectListener(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &RedirectListener::acceptConnections);
}

RedirectListener::~RedirectListener() = default;

bool RedirectListener::listen(platform::Error *error) {
    if (m_server->isListening() || m_server->listen(QHostAddress::LocalHost, 0)) {
        return true;
    }
    platform::Error::assign(
        error, requestError(RequestErrorCode::Network,
                            QStringLiteral("Kelvora cannot wait for the Dropbox authorisation: %1")
                                .arg(m_server->errorString())));
    return false;
}

void RedirectListener::close() {
    m_server->close();
}

bool RedirectListener::isListening() const {
    return m_server->isListening();
}

QUrl RedirectListener::redirectUri() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server->serverPort());
    url.setPath(RedirectPath);
    return url;
}

void RedirectListener::acceptConnections() {
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(ConnectionTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void RedirectListener::readRequest(QTcpSocket *socket) {
    // The request head is small; wait until it is complete, refuse one that grows too big.
    if (socket->bytesAvailable() > MaximumRequestHead) {
        socket->abort();
        return;
    }
    const QByteArray head = socket->peek(MaximumRequestHead);
    if (!head.contains("\r\n\r\n") && !head.contains("\n\n")) {
        return;
    }
    socket->readAll();
    const QList<QByteArray> requestLine = head.left(head.indexOf('\n')).trimmed().split(' ');
    const QUrl target =
        requestLine.size() == 3 ? QUrl::fromEncoded(requestLine.at(1), QUrl::StrictMode) : QUrl();
    const bool isRedirect = requestLine.value(0) == "GET" && target.isValid() &&
                            target.isRelative() && target.path() == RedirectPath &&
                            m_server->isListening();
    if (!isRedirect) {
        respond(socket, "404 Not Found", NotFoundPage);
        return;
    }
    QUrl received = redirectUri();
    received.setQuery(target.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (QUrlQuery(received).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) !=
            m_expectedState ||
        m_expectedState.isEmpty()) {
        respond(socket, "400 Bad Request", ForeignRedirectPage);
        return;
    }
    respond(socket, "200 OK", ReturnPage);
    m_server->close(); // one-shot
    Q_EMIT redirectReceived(received);
}

void RedirectListener::respond(QTcpSocket *socket, const QByteArray &status,
                               const QByteArray &html) {
    socket->write("HTTP/1.1 " + status +
                  "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                  "Connection: close\r\nContent-Length: " +
                  QByteArray::number(html.size()) + "\r\n\r\n" + html);
    // Hand the page to the system now: the listener, and its sockets with it, may be deleted as
    // soon as the redirect has been handled.
    socket->flush();
    socket->disconnectFromHost();
}

} // namespace dropbox
