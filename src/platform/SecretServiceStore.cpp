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

// No Secret Service owns the name, or the one that does never answered.
bool serviceMissing(const GError *gerror) {
    return g_error_matches(gerror, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           g_error_matches(gerror, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
           g_error_matches(gerror, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
           g_error_matches(gerror, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
           g_error_matches(gerror, G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT) ||
           g_error_matches(gerror, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
           g_error_matches(gerror, G_DBUS_ERROR, G_DBUS_ERROR_DISCONNECTED);
}

// Hands a GError on as an Error (the message comes from the Secret Service, never holds the
// password) and frees it. After a failure the connection is forgotten: a service that ended
// leaves a stale session behind, and the next call starts afresh.
bool failed(GError *gerror, const QString &what, Error *error) {
    if (!gerror) {
        return false;
    }
    const int code = serviceMissing(gerror) ? KeychainUnavailableError : KeychainFailedError;
    Error::assign(error,
                  Error(KeychainErrorDomain, code,
                        QStringLiteral("%1: %2").arg(what, QString::fromUtf8(gerror->message))));
    g_error_free(gerror);
    SecretServiceStore::reset();
    return true;
}

struct ItemList {
    GList *items = nullptr;
    ~ItemList() { g_list_free_full(items, g_object_unref); }
};

struct Attributes {
    GHashTable *table = nullptr;
    Attributes(const QString &service, const QString &account) {
        const QByteArray serviceUtf8 = service.toUtf8();
        const QByteArray accountUtf8 = account.toUtf8();
        table = secret_attributes_build(passwordSchema(), "service", serviceUtf8.constData(),
                                        "account", accountUtf8.constData(), nullptr);
    }
    ~Attributes() { g_hash_table_unref(table); }
};

// The items stored for service and account, locked or not, without unlocking or loading them.
SecretService *search(const QString &service, const QString &account, ItemList *found,
                      const QString &what, Error *error) {
    GError *gerror = nullptr;
    SecretService *secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &gerror);
    if (gerror || !secrets) {
        // No session bus, or nothing on it to talk to.
        Error::assign(error, Error(KeychainErrorDomain, KeychainUnavailableError,
                                   QStringLiteral("%1: %2").arg(
                                       what, gerror ? QString::fromUtf8(gerror->message)
                                                    : QStringLiteral("no Secret Service"))));
        if (gerror) {
            g_error_free(gerror);
        }
        if (secrets) {
            g_object_unref(secrets);
        }
        return nullptr;
    }
    const Attributes attributes(service, account);
    found->items = secret_service_search_sync(secrets, passwordSchema(), attributes.table,
                                              SECRET_SEARCH_ALL, nullptr, &gerror);
    if (failed(gerror, what, error)) {
        g_object_unref(secrets);
        return nullptr;
    }
    return secrets;
}

} // namespace

QString SecretServiceStore::password(const QString &service, const QString &account, Error *error) {
    const QString what = QStringLiteral("The password could not be read");
    ItemList found;
    SecretService *secrets = search(service, account, &found, what, error);
    if (!secrets) {
        return {};
    }
    g_object_unref(secrets);
    if (!found.items) {
        return {};
    }
    SecretItem *unlocked = nullptr;
    for (GList *each = found.items; each; each = each->next) {
        auto *item = static_cast<SecretItem *>(each->data);
        if (!secret_item_get_locked(item)) {
            unlocked = item;
            break;
        }
    }
    if (!unlocked) {
        Error::assign(error, Error(KeychainErrorDomain, KeychainLockedError,
                                   QStringLiteral("The keyring that holds the password is "
                                                  "locked.")));
        return {};
    }
    GError *gerror = nullptr;
    secret_item_load_secret_sync(unlocked, nullptr, &gerror);
    if (failed(gerror, what, error)) {
        return {};
    }
    SecretValue *value = secret_item_get_secret(unlocked);
    if (!value) {
        // Locked again between the search and the load.
        Error::assign(error, Error(KeychainErrorDomain, KeychainLockedError,
                                   QStringLiteral("The keyring that holds the password is "
                                                  "locked.")));
        return {};
    }
    gsize length = 0;
    const gchar *bytes = secret_value_get(value, &length);
    QString result = QString::fromUtf8(bytes, qsizetype(length));
    secret_value_unref(value);
    if (result.isNull()) {
        result = QLatin1String("");
    }
    return result;
}

bool SecretServiceStore::unlock(const QString &service, const QString &account, Error *error) {
    const QString what = QStringLiteral("The keyring could not be unlocked");
    ItemList found;
    SecretService *secrets = search(service, account, &found, what, error);
    if (!secrets) {
        return false;
    }
    GList *locked = nullptr;
    for (GList *each = found.items; each; each = each->next) {
        if (secret_item_get_locked(static_cast<SecretItem *>(each->data))) {
            locked = g_list_append(locked, each->data);
        }
    }
    if (!locked) {
        g_object_unref(secrets);
        return true;
    }
    GError *gerror = nullptr;
    const gint unlocked = secret_service_unlock_sync(secrets, locked, nullptr, nullptr, &gerror);
    g_list_free(locked);
    g_object_unref(secrets);
    if (failed(gerror, what, error)) {
        return false;
    }
    return unlocked > 0;
}

void SecretServiceStore::reset() {
    secret_service_disconnect();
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
        Error::assign(error, Error(KeychainErrorDomain, KeychainFailedError,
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
