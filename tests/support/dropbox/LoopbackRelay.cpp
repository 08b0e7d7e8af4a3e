#include "dropbox/LoopbackRelay.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <memory>

LoopbackRelay::LoopbackRelay(quint16 targetPort, QObject *parent)
    : QObject(parent)
    , m_targetPort(targetPort) {
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackRelay::acceptConnections);
}

LoopbackRelay::~LoopbackRelay() {
    close();
}

bool LoopbackRelay::open() {
    if (m_server.isListening()) {
        return true;
    }
    if (!m_server.listen(QHostAddress::LocalHost, m_port)) {
        return false;
    }
    m_port = m_server.serverPort();
    return true;
}

void LoopbackRelay::close() {
    m_server.close();
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets)) {
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
    }
    m_sockets.clear();
}

void LoopbackRelay::acceptConnections() {
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        relay(client);
    }
}

void LoopbackRelay::relay(QTcpSocket *client) {
    auto *target = new QTcpSocket(this);
    client->setParent(this);
    m_sockets.removeIf([](const QPointer<QTcpSocket> &socket) { return socket.isNull(); });
    m_sockets << client << target;
    // What the client sends before the target has answered the connection waits here.
    auto early = std::make_shared<QByteArray>();
    const QPointer<QTcpSocket> to(target);
    const QPointer<QTcpSocket> from(client);
    connect(client, &QTcpSocket::readyRead, this, [from, to, early] {
        if (!from || !to) {
            return;
        }
        if (to->state() == QAbstractSocket::ConnectedState) {
            to->write(from->readAll());
        } else {
            early->append(from->readAll());
        }
    });
    connect(target, &QTcpSocket::connected, this, [to, early] {
        if (to && !early->isEmpty()) {
            to->write(*early);
            early->clear();
        }
    });
    connect(target, &QTcpSocket::readyRead, this, [from, to] {
        if (from && to && from->state() == QAbstractSocket::ConnectedState) {
            from->write(to->readAll());
        }
    });
    // Either side ending ends the other once what it sent has been passed on.
    connect(client, &QTcpSocket::disconnected, this, [from, to] {
        if (to) {
            to->disconnectFromHost();
        }
        if (from) {
            from->deleteLater();
        }
    });
    connect(target, &QTcpSocket::disconnected, this, [from, to] {
        if (from && to && from->state() == QAbstractSocket::ConnectedState) {
            from->write(to->readAll());
            from->disconnectFromHost();
        }
        if (to) {
            to->deleteLater();
        }
    });
    connect(target, &QTcpSocket::errorOccurred, this, [from](QAbstractSocket::SocketError error) {
        if (from && error == QAbstractSocket::ConnectionRefusedError) {
            from->abort();
        }
    });
    target->connectToHost(QHostAddress::LocalHost, m_targetPort);
}
