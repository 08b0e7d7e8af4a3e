#include "platform/SecretServiceStore.h"

#include "platform/Keychain.h"

#include <QList>
#include <QMutex>

#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>

#include <utility>

// A connection to the Secret Service that never puts up the keyring's prompt: where the service
// would ask the user (to unlock a keyring, to make one), libsecret asks the connection to run the
// prompt, and this one refuses at once. The calls of the main thread go through it, so that none
// of them waits for an answer the user may give much later, or never.
struct KelvoraQuietService {
    SecretService parent;
};
struct KelvoraQuietServiceClass {
    SecretServiceClass parentClass;
};

G_DEFINE_TYPE(KelvoraQuietService, kelvora_quiet_service, SECRET_TYPE_SERVICE)

namespace {

GQuark quietServiceErrorQuark() {
    return g_quark_from_static_string("kelvora-quiet-secret-service");
}

constexpr int PromptRefused = 1;

void refusePrompt(GError **error) {
    g_set_error_literal(error, quietServiceErrorQuark(), PromptRefused,
                        "the keyring would have to ask the user");
}

GVariant *refusePromptSync(SecretService *, SecretPrompt *, GCancellable *, const GVariantType *,
                           GError **error) {
    refusePrompt(error);
    return nullptr;
}

void refusePromptAsync(SecretService *self, SecretPrompt *, const GVariantType *, GCancellable *,
                       GAsyncReadyCallback callback, gpointer userData) {
    GTask *task = g_task_new(self, nullptr, callback, userData);
    GError *error = nullptr;
    refusePrompt(&error);
    g_task_return_error(task, error);
    g_object_unref(task);
}

GVariant *refusedPromptFinish(SecretService *, GAsyncResult *result, GError **error) {
    return static_cast<GVariant *>(g_task_propagate_pointer(G_TASK(result), error));
}

} // namespace

static void kelvora_quiet_service_init(KelvoraQuietService *) {}

static void kelvora_quiet_service_class_init(KelvoraQuietServiceClass *klass) {
    SecretServiceClass *service = SECRET_SERVICE_CLASS(klass);
    service->prompt_sync = refusePromptSync;
    service->prompt_async = refusePromptAsync;
    service->prompt_finish = refusedPromptFinish;
}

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

// The keyring would have to ask the user first (it is locked, or there is none to write in).
bool needsTheUser(const GError *gerror) {
    return g_error_matches(gerror, quietServiceErrorQuark(), PromptRefused) ||
           g_error_matches(gerror, SECRET_ERROR, SECRET_ERROR_IS_LOCKED);
}

// Hands a GError on as an Error (the message comes from the Secret Service, never holds the
// password) and frees it. After a failure the connection is forgotten (a service that ended
// leaves a stale session behind, and the next call starts afresh), unless only the user's answer
// was missing.
bool failed(GError *gerror, const QString &what, Error *error) {
    if (!gerror) {
        return false;
    }
    const int code = serviceMissing(gerror) ? KeychainUnavailableError
                     : needsTheUser(gerror) ? KeychainLockedError
                                            : KeychainFailedError;
    Error::assign(error,
                  Error(KeychainErrorDomain, code,
                        QStringLiteral("%1: %2").arg(what, QString::fromUtf8(gerror->message))));
    // A keyring that would ask the user leaves the connection as good as it was.
    const bool keepConnection = needsTheUser(gerror);
    g_error_free(gerror);
    if (!keepConnection) {
        SecretServiceStore::reset();
    }
    return true;
}

// The quiet connection, opened once and kept until reset(); the unlocking worker thread may
// reset it meanwhile, so each call holds a reference of its own.
struct QuietConnection {
    QMutex mutex;
    SecretService *service = nullptr;
};

QuietConnection &quietConnection() {
    static QuietConnection connection;
    return connection;
}

struct ServiceRef {
    SecretService *service = nullptr;
    ~ServiceRef() {
        if (service) {
            g_object_unref(service);
        }
    }
};

bool openQuietService(ServiceRef *opened, const QString &what, Error *error) {
    QuietConnection &connection = quietConnection();
    {
        const QMutexLocker locker(&connection.mutex);
        if (connection.service) {
            opened->service = SECRET_SERVICE(g_object_ref(connection.service));
            return true;
        }
    }
    GError *gerror = nullptr;
    SecretService *service = secret_service_open_sync(
        kelvora_quiet_service_get_type(), nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &gerror);
    if (gerror || !service) {
        // No session bus, or nothing on it to talk to.
        Error::assign(error, Error(KeychainErrorDomain, KeychainUnavailableError,
                                   QStringLiteral("%1: %2").arg(
                                       what, gerror ? QString::fromUtf8(gerror->message)
                                                    : QStringLiteral("no Secret Service"))));
        if (gerror) {
            g_error_free(gerror);
        }
        if (service) {
            g_object_unref(service);
        }
        return false;
    }
    const QMutexLocker locker(&connection.mutex);
    if (!connection.service) {
        connection.service = SECRET_SERVICE(g_object_ref(service));
    }
    opened->service = service;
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
bool search(SecretService *secrets, const QString &service, const QString &account, ItemList *found,
            const QString &what, Error *error) {
    GError *gerror = nullptr;
    const Attributes attributes(service, account);
    found->items = secret_service_search_sync(secrets, passwordSchema(), attributes.table,
                                              SECRET_SEARCH_ALL, nullptr, &gerror);
    return !failed(gerror, what, error);
}

QString lockedError() {
    return QStringLiteral("The keyring that holds the password is locked.");
}

QString readOnce(const QString &service, const QString &account, Error *error) {
    const QString what = QStringLiteral("The password could not be read");
    ServiceRef secrets;
    ItemList found;
    if (!openQuietService(&secrets, what, error) ||
        !search(secrets.service, service, account, &found, what, error)) {
        return {};
    }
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
        Error::assign(error, Error(KeychainErrorDomain, KeychainLockedError, lockedError()));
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
        Error::assign(error, Error(KeychainErrorDomain, KeychainLockedError, lockedError()));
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

bool storeOnce(const QString &service, const QString &account, const QString &password,
               Error *error) {
    const QString what = QStringLiteral("The password could not be stored");
    ServiceRef secrets;
    if (!openQuietService(&secrets, what, error)) {
        return false;
    }
    const Attributes attributes(service, account);
    const QByteArray label = QStringLiteral("%1 (%2)").arg(service, account).toUtf8();
    QByteArray secret = password.toUtf8();
    SecretValue *value = secret_value_new(secret.constData(), secret.size(), "text/plain");
    secret.fill('\0');
    GError *gerror = nullptr;
    const gboolean stored = secret_service_store_sync(secrets.service, passwordSchema(),
                                                      attributes.table, SECRET_COLLECTION_DEFAULT,
                                                      label.constData(), value, nullptr, &gerror);
    secret_value_unref(value);
    if (failed(gerror, what, error)) {
        return false;
    }
    if (!stored) {
        Error::assign(error, Error(KeychainErrorDomain, KeychainFailedError,
                                   QStringLiteral("The password could not be stored.")));
        return false;
    }
    return true;
}

bool clearOnce(const QString &service, const QString &account, Error *error) {
    const QString what = QStringLiteral("The password could not be deleted");
    ServiceRef secrets;
    if (!openQuietService(&secrets, what, error)) {
        return false;
    }
    // A clear leaves the items of a locked keyring where they are, and says nothing of it.
    ItemList found;
    if (!search(secrets.service, service, account, &found, what, error)) {
        return false;
    }
    for (GList *each = found.items; each; each = each->next) {
        if (secret_item_get_locked(static_cast<SecretItem *>(each->data))) {
            Error::assign(error, Error(KeychainErrorDomain, KeychainLockedError, lockedError()));
            return false;
        }
    }
    if (!found.items) {
        return true;
    }
    const Attributes attributes(service, account);
    GError *gerror = nullptr;
    secret_service_clear_sync(secrets.service, passwordSchema(), attributes.table, nullptr,
                              &gerror);
    return !failed(gerror, what, error);
}

// Runs call, and once more on a connection made afresh when it failed for a reason of its own: a
// Secret Service that was started again since the connection was made has forgotten its session.
// A locked keyring or a missing service are answers, not reasons to try again.
template <typename Result, typename Call>
Result once(const Call &call, Error *error) {
    Error failure;
    Result result = call(&failure);
    if (failure && failure.code() == KeychainFailedError) {
        failure = Error();
        result = call(&failure);
    }
    Error::assign(error, failure);
    return result;
}

} // namespace

QString SecretServiceStore::password(const QString &service, const QString &account, Error *error) {
    return once<QString>([&](Error *failure) { return readOnce(service, account, failure); },
                         error);
}

bool SecretServiceStore::unlock(const QString &service, const QString &account, Error *error) {
    const QString what = QStringLiteral("The keyring could not be unlocked");
    // The shared connection of libsecret, which runs the keyring's prompt.
    GError *gerror = nullptr;
    SecretService *secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &gerror);
    if (failed(gerror, what, error) || !secrets) {
        if (secrets) {
            g_object_unref(secrets);
        }
        return false;
    }
    ItemList found;
    if (!search(secrets, service, account, &found, what, error)) {
        g_object_unref(secrets);
        return false;
    }
    // The item's keyring, and the default one that new items go to.
    QList<QByteArray> paths;
    for (GList *each = found.items; each; each = each->next) {
        auto *item = static_cast<SecretItem *>(each->data);
        if (secret_item_get_locked(item)) {
            paths << QByteArray(g_dbus_proxy_get_object_path(G_DBUS_PROXY(item)));
        }
    }
    if (gchar *alias =
            secret_service_read_alias_dbus_path_sync(secrets, "default", nullptr, nullptr)) {
        if (SecretCollection *collection = secret_collection_new_for_dbus_path_sync(
                secrets, alias, SECRET_COLLECTION_NONE, nullptr, nullptr)) {
            if (secret_collection_get_locked(collection)) {
                paths << QByteArray(alias);
            }
            g_object_unref(collection);
        }
        g_free(alias);
    }
    if (paths.isEmpty()) {
        g_object_unref(secrets);
        return true;
    }
    QList<const gchar *> pathList;
    for (const QByteArray &path : paths) {
        pathList << path.constData();
    }
    pathList << nullptr;
    gchar **unlockedPaths = nullptr;
    const gint unlocked = secret_service_unlock_dbus_paths_sync(secrets, pathList.data(), nullptr,
                                                                &unlockedPaths, &gerror);
    g_strfreev(unlockedPaths);
    g_object_unref(secrets);
    if (failed(gerror, what, error)) {
        return false;
    }
    return unlocked > 0;
}

void SecretServiceStore::reset() {
    QuietConnection &connection = quietConnection();
    SecretService *dropped = nullptr;
    {
        const QMutexLocker locker(&connection.mutex);
        dropped = std::exchange(connection.service, nullptr);
    }
    if (dropped) {
        g_object_unref(dropped);
    }
    secret_service_disconnect();
}

bool SecretServiceStore::setPassword(const QString &service, const QString &account,
                                     const QString &password, Error *error) {
    return once<bool>(
        [&](Error *failure) { return storeOnce(service, account, password, failure); }, error);
}

bool SecretServiceStore::deletePassword(const QString &service, const QString &account,
                                        Error *error) {
    return once<bool>([&](Error *failure) { return clearOnce(service, account, failure); }, error);
}

} // namespace platform
