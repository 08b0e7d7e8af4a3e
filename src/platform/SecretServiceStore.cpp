#include "platform/SecretServiceStore.h"

#include "platform/Keychain.h"

#include <libsecret/secret.h>

namespace platform {

namespace {

const SecretSchema *passwordSchema() {
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = "org.kelvora.Password";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &schema;
}

// Hands a GError on as an Error (the message comes from the Secret Service, never holds the
// password) and frees it.
bool failed(GError *gerror, const QString &what, Error *error) {
    if (!gerror) {
        return false;
    }
    Error::assign(error,
                  Error(KeychainErrorDomain, 1,
                        QStringLiteral("%1: %2").arg(what, QString::fromUtf8(gerror->message))));
    g_error_free(gerror);
    return true;
}

} // namespace

QString SecretServiceStore::password(const QString &service, const QString &account, Error *error) {
    const QByteArray serviceUtf8 = service.toUtf8();
    const QByteArray accountUtf8 = account.toUtf8();
    GError *gerror = nullptr;
    gchar *secret = secret_password_lookup_nonpageable_sync(
        passwordSchema(), nullptr, &gerror, "service", serviceUtf8.constData(), "account",
        accountUtf8.constData(), nullptr);
    if (failed(gerror, QStringLiteral("The password could not be read"), error)) {
        if (secret) {
            secret_password_free(secret);
        }
        return {};
    }
    if (!secret) {
        return {};
    }
    QString result = QString::fromUtf8(secret);
    secret_password_free(secret);
    if (result.isNull()) {
        result = QLatin1String("");
    }
    return result;
}

bool SecretServiceStore::setPassword(const QString &service, const QString &account,
                                     const QString &password, Error *error) {
    const QByteArray serviceUtf8 = service.toUtf8();
    const QByteArray accountUtf8 = account.toUtf8();
    const QByteArray label = QStringLiteral("%1 (%2)").arg(service, account).toUtf8();
    QByteArray secret = password.toUtf8();
    GError *gerror = nullptr;
    const gboolean stored = secret_password_store_sync(
        passwordSchema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.constData(), nullptr,
        &gerror, "service", serviceUtf8.constData(), "account", accountUtf8.constData(), nullptr);
    secret.fill('\0');
    if (failed(gerror, QStringLiteral("The password could not be stored"), error)) {
        return false;
    }
    if (!stored) {
        Error::assign(error, Error(KeychainErrorDomain, 1,
                                   QStringLiteral("The password could not be stored.")));
        return false;
    }
    return true;
}

bool SecretServiceStore::deletePassword(const QString &service, const QString &account,
                                        Error *error) {
    const QByteArray serviceUtf8 = service.toUtf8();
    const QByteArray accountUtf8 = account.toUtf8();
    GError *gerror = nullptr;
    secret_password_clear_sync(passwordSchema(), nullptr, &gerror, "service",
                               serviceUtf8.constData(), "account", accountUtf8.constData(),
                               nullptr);
    return !failed(gerror, QStringLiteral("The password could not be deleted"), error);
}

} // namespace platform
