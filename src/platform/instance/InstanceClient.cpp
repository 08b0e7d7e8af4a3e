#include "platform/instance/InstanceClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>

namespace platform {

namespace {

InstanceClient::Outcome failed(Error *error, const QString &why) {
    Error::assign(error, Error(InstanceMessage::ErrorDomain, 3, why));
    return InstanceClient::Outcome::Failed;
}

QString tr(const char *text) {
    return QCoreApplication::translate("InstanceClient", text);
}

} // namespace

InstanceClient::Outcome InstanceClient::send(const QString &serverName,
                                             const LaunchMessage &message, LaunchReply *reply,
                                             Error *error) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(ConnectTimeoutMs)) {
        const QLocalSocket::LocalSocketError reason = socket.error();
        if (reason == QLocalSocket::ServerNotFoundError ||
            reason == QLocalSocket::ConnectionRefusedError)
            return Outcome::NoInstance;
        return failed(error,
                      tr("Kelvora is running but cannot be reached: %1").arg(socket.errorString()));
    }
    socket.write(InstanceMessage::frame(InstanceMessage::encodeLaunch(message)));
    if (!socket.waitForBytesWritten(ReplyTimeoutMs) && socket.bytesToWrite() > 0)
        return failed(error, tr("The running Kelvora did not take the request."));

    QByteArray buffer;
    QDeadlineTimer deadline(ReplyTimeoutMs);
    bool open = true;
    for (;;) {
        buffer += socket.readAll();
        QByteArray payload;
        const InstanceMessage::FrameStatus status = InstanceMessage::takeFrame(buffer, &payload);
        if (status == InstanceMessage::FrameStatus::Malformed)
            return failed(error, tr("The running Kelvora sent an answer that is not valid."));
        if (status == InstanceMessage::FrameStatus::Complete) {
            LaunchReply decoded;
            if (!InstanceMessage::decodeReply(payload, &decoded, error))
                return Outcome::Failed;
            if (reply)
                *reply = decoded;
            return Outcome::Delivered;
        }
        if (!open || deadline.hasExpired())
            return failed(error, tr("The running Kelvora did not answer."));
        // Once the socket closes or the time is up, what has arrived is read one last time.
        open = socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

} // namespace platform
