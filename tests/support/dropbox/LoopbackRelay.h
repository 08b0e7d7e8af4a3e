#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

// Passes the TCP connections made to a loopback port of its own on to a target port on
// 127.0.0.1, byte for byte, while it is open. Closing it refuses new connections and cuts those
// under way, as a network that goes away does; opening it again listens on the same port, so a
// client that keeps the address reaches the target again.
class LoopbackRelay : public QObject {
public:
    explicit LoopbackRelay(quint16 targetPort, QObject *parent = nullptr);
    ~LoopbackRelay() override;

    // Listens (on the port it had, once it had one); false when the port cannot be taken.
    bool open();
    void close();
    bool isOpen() const { return m_server.isListening(); }
    quint16 port() const { return m_port; }

private:
    void acceptConnections();
    void relay(QTcpSocket *client);

    QTcpServer m_server;
    quint16 m_targetPort = 0;
    quint16 m_port = 0;
    QList<QPointer<QTcpSocket>> m_sockets;
};
