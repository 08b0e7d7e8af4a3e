#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A word service on 127.0.0.1 for tests: it records the target of every GET it receives and
// answers each with the status and body set last, or never answers while silent.
class WordServiceStub : public QTcpServer {
public:
    WordServiceStub() {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
    }

    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }

    void answer(int status, const QByteArray &body) {
        m_status = status;
        m_body = body;
        m_silent = false;
    }
    void beSilent() { m_silent = true; }

    QList<QByteArray> targets;

private:
    void serve(QTcpSocket *socket) {
        socket->setParent(this);
        auto *received = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, received] {
            delete received;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            if (!received->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> requestLine =
                received->left(received->indexOf("\r\n")).split(' ');
            targets << (requestLine.size() > 1 ? requestLine[1] : QByteArray());
            received->clear();
            if (m_silent)
                return;
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(m_status) + " Status\r\n" +
                               "Content-Type: application/json\r\nContent-Length: " +
                               QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n";
            socket->write(reply + m_body);
            socket->disconnectFromHost();
        });
    }

    int m_status = 200;
    QByteArray m_body = "[]";
    bool m_silent = false;
};
