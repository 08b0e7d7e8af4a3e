#pragma once

#include "platform/Error.h"
#include "platform/instance/InstanceMessage.h"

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace platform {

// The running instance's end of the channel between launches: a local socket that only the
// user can reach (its file is private to the user, and a peer of another user is turned away
// when the system can tell). Each connection carries one launch message and gets one reply;
// anything malformed, too large or too slow is answered with an error and closed.
class InstanceServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<LaunchReply(const LaunchMessage &message)>;

    static constexpr int ReadTimeoutMs = 5000;

    explicit InstanceServer(QObject *parent = nullptr);
    ~InstanceServer() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Listens at serverName (a full socket path). A socket file left behind by an instance that
    // is gone must be removed first (SingleInstance does).
    bool listen(const QString &serverName, Error *error = nullptr);
    void close();
    bool isListening() const;
    QString fullServerName() const;

    // Whether the process at the other end of socket runs as this user (true when the system
    // cannot tell).
    static bool peerIsThisUser(const QLocalSocket *socket);

private:
    void acceptConnections();
    void readMessage(QLocalSocket *socket);
    void reply(QLocalSocket *socket, const LaunchReply &reply);

    QLocalServer *m_server;
    Handler m_handler;
};

} // namespace platform
