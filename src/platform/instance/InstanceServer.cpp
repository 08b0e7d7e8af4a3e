#include "platform/instance/InstanceServer.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// What has arrived of a message so far.
const char *const PendingProperty = "kelvoraPendingMessage";

} // namespace

InstanceServer::InstanceServer(QObject *parent)
    : QObject(parent)
    , m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::acceptConnections);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen(const QString &serverName, Error *error) {
    if (m_server->listen(serverName))
        return true;
    Error::assign(error, Error(InstanceMessage::ErrorDomain, 2,
                               tr("Kelvora cannot wait for later launches at %1: %2")
                                   .arg(serverName, m_server->errorString())));
    return false;
}

void InstanceServer::close() {
    m_server->close();
}

bool InstanceServer::isListening() const {
    return m_server->isListening();
}

QString InstanceServer::fullServerName() const {
    return m_server->fullServerName();
}

bool InstanceServer::peerIsThisUser(const QLocalSocket *socket) {
#ifdef Q_OS_LINUX
    struct ucred credentials = {};
    socklen_t length = sizeof(credentials);
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                   &length) != 0)
        return false;
    return credentials.uid == geteuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

void InstanceServer::acceptConnections() {
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QPointer<QLocalSocket> guard(socket);
        QTimer::singleShot(ReadTimeoutMs, socket, [socket]() { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, guard]() {
            if (guard)
                readMessage(guard);
        });
        if (socket->bytesAvailable() > 0)
            readMessage(socket);
    }
}

void InstanceServer::readMessage(QLocalSocket *socket) {
    QByteArray buffer = socket->property(PendingProperty).toByteArray() + socket->readAll();
    QByteArray payload;
    switch (InstanceMessage::takeFrame(buffer, &payload)) {
    case InstanceMessage::FrameStatus::Incomplete:
        socket->setProperty(PendingProperty, buffer);
        return;
    case InstanceMessage::FrameStatus::Malformed:
        reply(socket, {false, {tr("The message from the other launch is too large.")}});
        return;
    case InstanceMessage::FrameStatus::Complete:
        break;
    }
    socket->setProperty(PendingProperty, QVariant());
    // One message per connection; whatever follows is not read.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    LaunchMessage message;
    Error error;
    if (!InstanceMessage::decodeLaunch(payload, &message, &error)) {
        reply(socket, {false, {error.description()}});
        return;
    }
    const LaunchReply answer =
        m_handler ? m_handler(message) : LaunchReply{false, {tr("Kelvora is not ready.")}};
    reply(socket, answer);
}

void InstanceServer::reply(QLocalSocket *socket, const LaunchReply &answer) {
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    socket->write(InstanceMessage::frame(InstanceMessage::encodeReply(answer)));
    socket->flush();
    socket->disconnectFromServer();
}

} // namespace platform
