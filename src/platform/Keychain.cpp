#include "platform/Keychain.h"

#include "platform/KeychainAccess.h"
#include "platform/PrivateKeychainFile.h"
#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"
#include "platform/SecretServiceStore.h"
#include "platform/UserDefaults.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <sys/stat.h>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcKeychain, "kelvora.keychain")

const QString SecretServiceName = QStringLiteral("org.freedesktop.secrets");
constexpr int SecretServiceTimeoutMilliseconds = 3000;

const QString BackendKey = QStringLiteral("backend");
const QString ItemsKnownKey = QStringLiteral("itemsKnown");
const QString ItemsKey = QStringLiteral("items");
const QString ServiceKey = QStringLiteral("service");
const QString AccountKey = QStringLiteral("account");
const QString HoldsKey = QStringLiteral("holds");
const QString SecretServiceText = QStringLiteral("secret-service");
const QString PrivateFileText = QStringLiteral("file");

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

// What the sandbox remembers of its keychain: the backend that holds the application's secrets,
// and which items hold a value. itemsKnown is false where an earlier Kelvora stored items before
// this record was kept: an item not listed then may hold a value.
struct Record {
    bool exists = false;
    Keychain::Backend backend = Keychain::Backend::PrivateFile;
    bool itemsKnown = true;
    QHash<QString, bool> holds;

    static QString keyOf(const QString &service, const QString &account) {
        return service + QChar(0x1f) + account;
    }
};

// One record for each sandbox met in this process (tests move between sandboxes); read once,
// on the main thread like every keychain use.
QHash<QString, Record> &records() {
    static QHash<QString, Record> known;
    return known;
}

Record readRecord(const QString &path) {
    Record record;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return record;
    }
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    const QString backend = object.value(BackendKey).toString();
    if (backend != SecretServiceText && backend != PrivateFileText) {
        return record;
    }
    record.exists = true;
    record.backend = backend == SecretServiceText ? Keychain::Backend::SecretService
                                                  : Keychain::Backend::PrivateFile;
    record.itemsKnown = object.value(ItemsKnownKey).toBool(false);
    for (const QJsonValue &value : object.value(ItemsKey).toArray()) {
        const QJsonObject item = value.toObject();
        record.holds.insert(
            Record::keyOf(item.value(ServiceKey).toString(), item.value(AccountKey).toString()),
            item.value(HoldsKey).toBool(true));
    }
    return record;
}

bool writeRecord(const QString &path, const Record &record, Error *error) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    QJsonArray items;
    for (auto it = record.holds.cbegin(); it != record.holds.cend(); ++it) {
        const QStringList parts = it.key().split(QChar(0x1f));
        items.append(QJsonObject{
            {ServiceKey, parts.value(0)}, {AccountKey, parts.value(1)}, {HoldsKey, it.value()}});
    }
    const QJsonObject object{{BackendKey, record.backend == Keychain::Backend::SecretService
                                              ? SecretServiceText
                                              : PrivateFileText},
                             {ItemsKnownKey, record.itemsKnown},
                             {ItemsKey, items}};
    SafeFileWrite::Options options;
    options.permissions = 0600;
    return SafeFileWrite::replace(path, QJsonDocument(object).toJson(QJsonDocument::Indented),
                                  error, options);
}

Record &recordOf(const QString &path) {
    QHash<QString, Record> &known = records();
    auto found = known.find(path);
    if (found == known.end()) {
        found = known.insert(path, readRecord(path));
    }
    return *found;
}

// The first choice of a sandbox that has no record yet.
Record decideRecord() {
    Record record;
    record.exists = true;
    const bool earlierRun = QFileInfo::exists(UserDefaults::standardFilePath());
    if (QFileInfo::exists(Keychain::privateFilePath())) {
        record.backend = Keychain::Backend::PrivateFile;
        record.itemsKnown = false;
    } else if (!qEnvironmentVariableIsEmpty("KELVORA_HOME")) {
        record.backend = Keychain::Backend::PrivateFile;
    } else if (Keychain::secretServiceAvailable() || earlierRun) {
        // An earlier run that left no keychain file kept its secrets in a Secret Service: one
        // that does not answer now is late, not absent.
        record.backend = Keychain::Backend::SecretService;
        record.itemsKnown = !earlierRun;
    } else {
        record.backend = Keychain::Backend::PrivateFile;
    }
    return record;
}

// A write the Secret Service could not take without asking the user (its keyring is locked) or
// could not take yet (it is not on the bus): kept until it can.
struct PendingWrite {
    QString service;
    QString account;
    QString value;
    bool remove = false;
};

bool waitsForTheKeyring(const Error &error) {
    return error.domain() == KeychainErrorDomain &&
           (error.code() == KeychainLockedError || error.code() == KeychainUnavailableError);
}

} // namespace

struct Keychain::Private {
    Backend backend = Backend::PrivateFile;
    QString fixedFilePath;
    // The standard keychain keeps the record of the items that hold a value.
    bool recorded = false;
    // In the order written, one for each item (the last write of it).
    QList<PendingWrite> pending;
    Error whyPending;
    // Waits with KeychainAccess while writes are kept, and writes them when the keychain may take
    // them.
    std::unique_ptr<QObject> pendingWatch;

    int indexOfPending(const QString &service, const QString &account) const {
        for (int index = 0; index < pending.size(); ++index) {
            if (pending.at(index).service == service && pending.at(index).account == account)
                return index;
        }
        return -1;
    }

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

QStringList Keychain::takeDamagedFilesFound() {
    return PrivateKeychainFile::takeDamagedFilesFound();
}

bool Keychain::isDamagedFile(const QString &path) {
    return PrivateKeychainFile(path).isDamaged();
}

bool Keychain::secretServiceAvailable() {
    static const bool available = askSecretService();
    return available;
}

QString Keychain::recordPath() {
    return Sandbox::applicationSupportPath() + QStringLiteral("/Keychain/backend.json");
}

bool Keychain::rememberBackend(Backend backend, Error *error) {
    Record &record = recordOf(recordPath());
    record.exists = true;
    record.backend = backend;
    return writeRecord(recordPath(), record, error);
}

Keychain::Backend Keychain::standardBackend() {
    const QString forced = qEnvironmentVariable("KELVORA_KEYCHAIN");
    if (forced == QLatin1String("secret-service")) {
        return Backend::SecretService;
    }
    if (forced == QLatin1String("file")) {
        return Backend::PrivateFile;
    }
    const QString path = recordPath();
    Record &record = recordOf(path);
    if (!record.exists) {
        record = decideRecord();
        // Unwritten, the same choice is made again at the next start.
        writeRecord(path, record, nullptr);
    }
    return record.backend;
}

Keychain &Keychain::standard() {
    static Keychain secretService(Backend::SecretService);
    static Keychain privateFile(Backend::PrivateFile);
    secretService.d->recorded = true;
    privateFile.d->recorded = true;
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

bool Keychain::keepsTheRecord() const {
    if (!d->recorded)
        return false;
    const Record &record = recordOf(recordPath());
    // A backend forced in place of the one recorded reads, and never rewrites what the other
    // holds.
    return record.exists && record.backend == d->backend;
}

bool Keychain::mayHold(const QString &service, const QString &account) const {
    if (!d->recorded) {
        return true;
    }
    const Record &record = recordOf(recordPath());
    if (!record.exists) {
        return true;
    }
    const auto found = record.holds.constFind(Record::keyOf(service, account));
    return found != record.holds.cend() ? *found : !record.itemsKnown;
}

bool Keychain::recordedAsHolding(const QString &service, const QString &account) const {
    if (!d->recorded)
        return false;
    const Record &record = recordOf(recordPath());
    return record.exists && record.holds.value(Record::keyOf(service, account), false);
}

void Keychain::noteHolds(const QString &service, const QString &account, bool holds) const {
    if (!keepsTheRecord()) {
        return;
    }
    const QString path = recordPath();
    Record &record = recordOf(path);
    const QString key = Record::keyOf(service, account);
    // An item that never held anything needs no line once every item is known.
    const bool listed = record.holds.contains(key);
    if ((listed && record.holds.value(key) == holds) || (!listed && !holds && record.itemsKnown)) {
        return;
    }
    record.holds.insert(key, holds);
    writeRecord(path, record, nullptr);
}

void Keychain::noteRead(const QString &service, const QString &account, bool holds) const {
    if (holds) {
        noteHolds(service, account, true);
        return;
    }
    if (!keepsTheRecord())
        return;
    const Record &record = recordOf(recordPath());
    if (!record.itemsKnown && !record.holds.contains(Record::keyOf(service, account)))
        noteHolds(service, account, false);
}

QString Keychain::password(const QString &service, const QString &account, Error *error) const {
    if (const int kept = d->indexOfPending(service, account); kept >= 0) {
        Error::assign(error, Error());
        const PendingWrite &write = d->pending.at(kept);
        return write.remove ? QString() : write.value.isNull() ? QLatin1String("") : write.value;
    }
    Error failure;
    const QString value = d->backend == Backend::SecretService
                              ? SecretServiceStore::password(service, account, &failure)
                              : d->file().password(service, account, &failure);
    if (failure) {
        Error::assign(error, failure);
        return {};
    }
    Error::assign(error, Error());
    noteRead(service, account, !value.isEmpty());
    return value;
}

bool Keychain::setPassword(const QString &service, const QString &account, const QString &password,
                           Error *error) {
    if (d->indexOfPending(service, account) >= 0) {
        keepUntilWritable(service, account, password, false);
        Error::assign(error, Error());
        return true;
    }
    Error failure;
    if (write(service, account, password, &failure))
        return true;
    if (d->backend == Backend::SecretService && waitsForTheKeyring(failure)) {
        d->whyPending = failure;
        keepUntilWritable(service, account, password, false);
        Error::assign(error, Error());
        return true;
    }
    Error::assign(error, failure);
    return false;
}

bool Keychain::write(const QString &service, const QString &account, const QString &password,
                     Error *error) {
    // Noted before the write: an item that may have been stored is never taken for an empty one.
    // A write that failed left the item as it was.
    const bool mayHaveHeld = mayHold(service, account);
    if (!password.isEmpty()) {
        noteHolds(service, account, true);
    }
    bool stored = false;
    if (d->backend == Backend::SecretService) {
        stored = SecretServiceStore::setPassword(service, account, password, error);
    } else {
        PrivateKeychainFile file = d->file();
        stored = file.setPassword(service, account, password, error);
    }
    if (stored && password.isEmpty()) {
        noteHolds(service, account, false);
    } else if (!stored && !password.isEmpty() && !mayHaveHeld) {
        noteHolds(service, account, false);
    }
    return stored;
}

bool Keychain::deletePassword(const QString &service, const QString &account, Error *error) {
    if (d->indexOfPending(service, account) >= 0) {
        keepUntilWritable(service, account, QString(), true);
        Error::assign(error, Error());
        return true;
    }
    Error failure;
    if (erase(service, account, &failure))
        return true;
    if (d->backend == Backend::SecretService && waitsForTheKeyring(failure)) {
        d->whyPending = failure;
        keepUntilWritable(service, account, QString(), true);
        Error::assign(error, Error());
        return true;
    }
    Error::assign(error, failure);
    return false;
}

bool Keychain::erase(const QString &service, const QString &account, Error *error) {
    bool deleted = false;
    if (d->backend == Backend::SecretService) {
        deleted = SecretServiceStore::deletePassword(service, account, error);
    } else {
        PrivateKeychainFile file = d->file();
        deleted = file.deletePassword(service, account, error);
    }
    if (deleted) {
        noteHolds(service, account, false);
    }
    return deleted;
}

void Keychain::keepUntilWritable(const QString &service, const QString &account,
                                 const QString &value, bool remove) {
    // Noted once written (write() and erase()): a run that ends before the keychain takes it
    // leaves the record as it was, so that what was never stored is asked for again, never
    // taken for a value that cannot be read.
    const bool first = d->pending.isEmpty();
    if (const int kept = d->indexOfPending(service, account); kept >= 0)
        d->pending.removeAt(kept);
    d->pending.append({service, account, value, remove});
    if (!d->pendingWatch) {
        d->pendingWatch = std::make_unique<QObject>();
        QObject::connect(&KeychainAccess::shared(), &KeychainAccess::changed, d->pendingWatch.get(),
                         [this] { writePending(); });
        KeychainAccess::shared().startWaiting(d->pendingWatch.get());
    }
    // The user is asked once, as a write into a locked keyring always asked, but on a thread of
    // its own: what was written is kept meanwhile, and nothing waits for the answer.
    if (first && d->recorded)
        KeychainAccess::shared().requestUnlock(service, account);
}

bool Keychain::hasPendingWrites() const {
    return !d->pending.isEmpty();
}

bool Keychain::isPending(const QString &service, const QString &account) const {
    return d->indexOfPending(service, account) >= 0;
}

Error Keychain::whyPending() const {
    return d->pending.isEmpty() ? Error() : d->whyPending;
}

QStringList Keychain::pendingItems() const {
    QStringList items;
    for (const PendingWrite &write : d->pending)
        items << write.service + QLatin1Char('/') + write.account;
    return items;
}

bool Keychain::writePending() {
    if (d->pending.isEmpty())
        return true;
    while (!d->pending.isEmpty()) {
        const PendingWrite next = d->pending.first();
        Error failure;
        const bool written = next.remove ? erase(next.service, next.account, &failure)
                                         : write(next.service, next.account, next.value, &failure);
        if (!written && waitsForTheKeyring(failure)) {
            d->whyPending = failure;
            return false;
        }
        d->pending.removeFirst();
        if (!written) {
            // Refused for another reason: keeping it would only ask again and again.
            qCWarning(lcKeychain).noquote()
                << "A keychain item kept until the keychain could take it was not written:"
                << next.service << next.account << failure.description();
        }
    }
    if (d->pendingWatch) {
        KeychainAccess::shared().stopWaiting(d->pendingWatch.get());
        d->pendingWatch.reset();
    }
    Q_EMIT KeychainAccess::shared().pendingWritesEnded();
    return true;
}

QStringList Keychain::dropPendingWrites() {
    const QStringList dropped = pendingItems();
    for (PendingWrite &write : d->pending)
        write.value.fill(QLatin1Char(' '));
    d->pending.clear();
    if (d->pendingWatch) {
        KeychainAccess::shared().stopWaiting(d->pendingWatch.get());
        d->pendingWatch.reset();
    }
    return dropped;
}

bool Keychain::unlock(const QString &service, const QString &account, Error *error) {
    if (d->backend == Backend::SecretService) {
        return SecretServiceStore::unlock(service, account, error);
    }
    return true;
}

} // namespace platform
