#include "platform/Keychain.h"

#include "platform/PrivateKeychainFile.h"
#include "platform/Sandbox.h"
#include "platform/SecretServiceStore.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace platform {

namespace {

const QString SecretServiceName = QStringLiteral("org.freedesktop.secrets");
constexpr int SecretServiceTimeoutMilliseconds = 3000;

// Available when something answers a ping under the Secret Service's name: a service that is
// only activatable but fails to start does not count.
bool askSecretService() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        SecretServiceName, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    return bus.call(ping, QDBus::Block, SecretServiceTimeoutMilliseconds).type() ==
           QDBusMessage::ReplyMessage;
}

} // namespace

struct Keychain::Private {
    Backend backend = Backend::PrivateFile;
    QString fixedFilePath;

    PrivateKeychainFile file() const {
        return PrivateKeychainFile(fixedFilePath.isEmpty() ? privateFilePath() : fixedFilePath);
    }
};

Keychain::Keychain(Backend backend, const QString &privateFilePath)
    : d(std::make_unique<Private>()) {
    d->backend = backend;
    d->fixedFilePath = privateFilePath;
}

Keychain::~Keychain() = default;

QStringList Keychain::takeDamagedFilesSetAside() {
    return PrivateKeychainFile::takeDamagedFilesSetAside();
}

bool Keychain::secretServiceAvailable() {
    static const bool available = askSecretService();
    return available;
}

Keychain::Backend Keychain::standardBackend() {
    const QString forced = qEnvironmentVariable("KELVORA_KEYCHAIN");
    if (forced == QLatin1String("secret-service")) {
        return Backend::SecretService;
    }
    if (forced == QLatin1String("file") || !qEnvironmentVariableIsEmpty("KELVORA_HOME")) {
        return Backend::PrivateFile;
    }
    return secretServiceAvailable() ? Backend::SecretService : Backend::PrivateFile;
}

Keychain &Keychain::standard() {
    static Keychain secretService(Backend::SecretService);
    static Keychain privateFile(Backend::PrivateFile);
    return standardBackend() == Backend::SecretService ? secretService : privateFile;
}

QString Keychain::privateFilePath() {
    return Sandbox::applicationSupportPath() + QStringLiteral("/Keychain/keychain.json");
}

Keychain::Backend Keychain::backend() const {
    return d->backend;
}

QString Keychain::filePath() const {
    return d->backend == Backend::PrivateFile ? d->file().path() : QString();
}

QString Keychain::password(const QString &service, const QString &account, Error *error) const {
    Error::assign(error, Error());
    if (d->backend == Backend::SecretService) {
        return SecretServiceStore::password(service, account, error);
    }
    return d->file().password(service, account, error);
}

bool Keychain::setPassword(const QString &service, const QString &account, const QString &password,
                           Error *error) {
    if (d->backend == Backend::SecretService) {
        return SecretServiceStore::setPassword(service, account, password, error);
    }
    PrivateKeychainFile file = d->file();
    return file.setPassword(service, account, password, error);
}

bool Keychain::deletePassword(const QString &service, const QString &account, Error *error) {
    if (d->backend == Backend::SecretService) {
        return SecretServiceStore::deletePassword(service, account, error);
    }
    PrivateKeychainFile file = d->file();
    return file.deletePassword(service, account, error);
}

} // namespace platform
