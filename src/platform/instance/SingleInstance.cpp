#include "platform/instance/SingleInstance.h"

#include "platform/Sandbox.h"
#include "platform/instance/ElectionLock.h"
#include "platform/instance/InstanceClient.h"
#include "platform/instance/InstanceServer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QStandardPaths>

namespace platform {

namespace {

constexpr int LockTimeoutMs = 5000;

QString tr(const char *text) {
    return QCoreApplication::translate("SingleInstance", text);
}

} // namespace

QString SingleInstance::defaultServerName() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = Sandbox::temporaryPath();
    // One instance per sandbox: the tests' private homes never meet the user's own instance.
    const QByteArray key = QCryptographicHash::hash(Sandbox::applicationSupportPath().toUtf8(),
                                                    QCryptographicHash::Sha256)
                               .toHex()
                               .left(16);
    return QDir(folder).filePath(QStringLiteral("kelvora-%1.socket").arg(QString::fromLatin1(key)));
}

SingleInstance::Election SingleInstance::elect(const QString &serverName, InstanceServer &server,
                                               const LaunchMessage &message) {
    Election election;
    ElectionLock lock(serverName + QStringLiteral(".lock"));
    if (!lock.tryLock(LockTimeoutMs)) {
        election.error = Error(InstanceMessage::ErrorDomain, 4,
                               tr("Another launch of Kelvora holds %1.").arg(lock.fileName()));
        return election;
    }
    switch (InstanceClient::send(serverName, message, &election.reply, &election.error)) {
    case InstanceClient::Outcome::Delivered:
        election.role = Role::Secondary;
        return election;
    case InstanceClient::Outcome::Failed:
        // Someone answers at the name: never take it over.
        return election;
    case InstanceClient::Outcome::NoInstance:
        break;
    }
    // Nobody answered, so a socket file still there was left behind by an instance that ended.
    QLocalServer::removeServer(serverName);
    if (server.listen(serverName, &election.error))
        election.role = Role::Primary;
    return election;
}

} // namespace platform
