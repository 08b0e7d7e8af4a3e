#include "platform/CloudKeyValueStore.h"

#include "platform/DamagedFile.h"
#include "platform/DefaultsValueCoding.h"
#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QTimer>

#include <map>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcCloud, "kelvora.cloud")

constexpr int OutsideChangeDelayMilliseconds = 50;
constexpr int WriteDelayMilliseconds = 500;

enum class FileState { Missing, Read, Damaged };

QVariantMap decodedValues(const QJsonObject &object) {
    QVariantMap values;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        Error error;
        const QVariant value = it.value().isString()
                                   ? DefaultsValueCoding::decode(it.value().toString(), &error)
                                   : QVariant();
        if (!value.isValid()) {
            qCWarning(lcCloud) << "Ignoring the malformed mirrored value of" << it.key();
            continue;
        }
        values.insert(it.key(), value);
    }
    return values;
}

QJsonObject encodedValues(const QVariantMap &values) {
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        object.insert(it.key(), DefaultsValueCoding::encode(it.value()));
    }
    return object;
}

bool readJsonObject(const QString &path, QJsonObject *object) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return false;
    }
    *object = document.object();
    return true;
}

bool writeJsonObject(const QString &path, const QJsonObject &object, QString *failure) {
    Error error;
    if (!SafeFileWrite::replace(path, QJsonDocument(object).toJson(QJsonDocument::Indented),
                                &error)) {
        *failure = error.description();
        return false;
    }
    return true;
}

FileState readMirror(const QString &path, QVariantMap *values) {
    values->clear();
    if (!QFileInfo::exists(path)) {
        return FileState::Missing;
    }
    QJsonObject object;
    if (!readJsonObject(path, &object)) {
        return FileState::Damaged;
    }
    *values = decodedValues(object);
    return FileState::Read;
}

void dropKeys(QVariantMap *values, const QSet<QString> &keys) {
    for (const QString &key : keys)
        values->remove(key);
}

bool sameValue(const QVariant &a, const QVariant &b) {
    return a.isValid() == b.isValid() && a.typeId() == b.typeId() && a == b;
}

bool sameValues(const QVariantMap &a, const QVariantMap &b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (!b.contains(it.key()) || !sameValue(it.value(), b.value(it.key()))) {
            return false;
        }
    }
    return true;
}

} // namespace

struct CloudKeyValueStore::Private {
    UserDefaults *defaults = nullptr;
    QString folderPath;
    QString filePath;
    bool registered = false;
    bool importing = false;
    // What the file held when it was last read or written here.
    // It is also kept beside the defaults file, so that after a restart only what changed in the
    // meantime counts as an outside change (and a local change that never reached the mirror,
    // because the program ended first, is not undone by the older mirrored value).
    QVariantMap lastKnown;
    QString snapshotPath;
    // Keys changed in the defaults since the file was last written.
    QSet<QString> localChanges;
    // Keys of this machine alone.
    QSet<QString> localKeys;
    QFileSystemWatcher *watcher = nullptr;
    QTimer outsideChangeTimer;
    QTimer writeTimer;
};

CloudKeyValueStore::CloudKeyValueStore(UserDefaults &defaults, const QString &folderPath,
                                       QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>()) {
    d->defaults = &defaults;
    d->folderPath = QDir::cleanPath(folderPath);
    d->filePath = d->folderPath + QLatin1Char('/') + Sandbox::executableName() +
                  QStringLiteral("-defaults.json");
    d->outsideChangeTimer.setSingleShot(true);
    d->outsideChangeTimer.setInterval(OutsideChangeDelayMilliseconds);
    d->writeTimer.setSingleShot(true);
    d->writeTimer.setInterval(WriteDelayMilliseconds);
    connect(&d->outsideChangeTimer, &QTimer::timeout, this,
            &CloudKeyValueStore::importOutsideChanges);
    connect(&d->writeTimer, &QTimer::timeout, this, &CloudKeyValueStore::writeFile);
    d->snapshotPath = defaults.filePath() + QStringLiteral(".mirror-state.json");
}

CloudKeyValueStore::~CloudKeyValueStore() = default;

QString CloudKeyValueStore::defaultFolderPath() {
    const QString configured = qEnvironmentVariable("KELVORA_CLOUD_DIR");
    if (!configured.isEmpty()) {
        return QDir::cleanPath(configured);
    }
    return Sandbox::applicationSupportPath() + QStringLiteral("/Cloud");
}

CloudKeyValueStore &CloudKeyValueStore::shared() {
    static QMutex mutex;
    // Mirrors of earlier sandboxes stay alive (someone may still hold one) but stop watching.
    static std::map<std::pair<UserDefaults *, QString>, std::unique_ptr<CloudKeyValueStore>>
        instances;
    static CloudKeyValueStore *current = nullptr;

    QMutexLocker locker(&mutex);
    UserDefaults &defaults = UserDefaults::standard();
    const QString folder = defaultFolderPath();
    auto &slot = instances[{&defaults, folder}];
    if (!slot) {
        slot = std::make_unique<CloudKeyValueStore>(defaults, folder);
    }
    if (current && current != slot.get()) {
        current->detach();
    }
    current = slot.get();
    return *current;
}

QString CloudKeyValueStore::filePath() const {
    return d->filePath;
}

bool CloudKeyValueStore::isRegistered() const {
    return d->registered;
}

void CloudKeyValueStore::setLocalKeys(const QStringList &keys) {
    d->localKeys = QSet<QString>(keys.cbegin(), keys.cend());
    dropKeys(&d->lastKnown, d->localKeys);
}

void CloudKeyValueStore::registerMirror() {
    if (d->registered) {
        return;
    }
    if (!Sandbox::ensureFolder(d->folderPath)) {
        qCWarning(lcCloud) << "Could not make the mirror folder" << d->folderPath;
        return;
    }
    d->registered = true;
    loadLastKnown();
    connect(d->defaults, &UserDefaults::valueChanged, this, &CloudKeyValueStore::defaultsChanged);
    d->watcher = new QFileSystemWatcher(this);
    connect(d->watcher, &QFileSystemWatcher::fileChanged, &d->outsideChangeTimer,
            qOverload<>(&QTimer::start));
    connect(d->watcher, &QFileSystemWatcher::directoryChanged, &d->outsideChangeTimer,
            qOverload<>(&QTimer::start));
    watch();
    importOutsideChanges();
}

void CloudKeyValueStore::detach() {
    if (!d->registered) {
        return;
    }
    d->registered = false;
    disconnect(d->defaults, &UserDefaults::valueChanged, this,
               &CloudKeyValueStore::defaultsChanged);
    delete d->watcher;
    d->watcher = nullptr;
    d->outsideChangeTimer.stop();
    d->writeTimer.stop();
}

void CloudKeyValueStore::watch() {
    if (!d->watcher) {
        return;
    }
    // An atomic replacement of the file ends a watch on it: the folder is watched too, and the
    // file is watched again whenever it is back.
    if (!d->watcher->directories().contains(d->folderPath) && QFileInfo(d->folderPath).isDir()) {
        d->watcher->addPath(d->folderPath);
    }
    if (!d->watcher->files().contains(d->filePath) && QFileInfo::exists(d->filePath)) {
        d->watcher->addPath(d->filePath);
    }
}

void CloudKeyValueStore::defaultsChanged(const QString &key) {
    if (d->importing || d->localKeys.contains(key)) {
        return;
    }
    d->localChanges.insert(key);
    d->writeTimer.start();
}

void CloudKeyValueStore::importOutsideChanges() {
    if (!d->registered) {
        return;
    }
    watch();
    QVariantMap fresh;
    const FileState state = readMirror(d->filePath, &fresh);
    dropKeys(&fresh, d->localKeys);
    if (state == FileState::Damaged) {
        // Nothing is taken from it: it is set aside, and the defaults are written out anew.
        if (!d->writeTimer.isActive()) {
            qCWarning(lcCloud) << "The mirror file" << d->filePath << "is damaged";
            d->writeTimer.start();
        }
        return;
    }
    if (sameValues(fresh, d->lastKnown)) {
        return;
    }
    QStringList copied;
    d->importing = true;
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it) {
        if (d->localChanges.contains(it.key()) ||
            sameValue(d->lastKnown.value(it.key()), it.value())) {
            continue;
        }
        if (!sameValue(d->defaults->object(it.key()), it.value()) ||
            !d->defaults->hasStoredValue(it.key())) {
            d->defaults->setObject(it.key(), it.value());
            copied.append(it.key());
        }
    }
    for (auto it = d->lastKnown.cbegin(); it != d->lastKnown.cend(); ++it) {
        if (!fresh.contains(it.key()) && !d->localChanges.contains(it.key()) &&
            d->defaults->hasStoredValue(it.key())) {
            d->defaults->removeObject(it.key());
            copied.append(it.key());
        }
    }
    d->importing = false;
    rememberLastKnown(fresh);
    if (!copied.isEmpty()) {
        Q_EMIT changedExternally(copied);
    }
}

bool CloudKeyValueStore::writeFile() {
    d->writeTimer.stop();
    if (!d->registered) {
        return true;
    }
    if (!QFileInfo(d->folderPath).isDir()) {
        qCWarning(lcCloud) << "The mirror folder" << d->folderPath << "is gone";
        return false;
    }
    // What others wrote since the last look comes in first, so that writing the defaults out
    // keeps it (a damaged file asks for this very write).
    importOutsideChanges();
    d->writeTimer.stop();
    QVariantMap values = d->defaults->dictionaryRepresentation();
    dropKeys(&values, d->localKeys);
    QVariantMap onDisk;
    const FileState state = readMirror(d->filePath, &onDisk);
    if (state == FileState::Read && sameValues(values, onDisk)) {
        rememberLastKnown(values);
        d->localChanges.clear();
        return true;
    }
    if (state == FileState::Damaged) {
        Error error;
        const QString aside = DamagedFile::setAside(d->filePath, {}, &error);
        if (aside.isNull()) {
            qCWarning(lcCloud) << "Could not set the damaged mirror file aside:"
                               << error.description();
            return false;
        }
        qCWarning(lcCloud) << "The damaged mirror file is kept as" << aside;
        DamagedFile::report({d->filePath, aside});
    }
    QString failure;
    if (!writeJsonObject(d->filePath, encodedValues(values), &failure)) {
        qCWarning(lcCloud) << "Could not write" << d->filePath << failure;
        return false;
    }
    rememberLastKnown(values);
    d->localChanges.clear();
    watch();
    return true;
}

void CloudKeyValueStore::loadLastKnown() {
    QJsonObject snapshot;
    if (readJsonObject(d->snapshotPath, &snapshot) &&
        snapshot.value(QStringLiteral("file")).toString() == d->filePath) {
        d->lastKnown = decodedValues(snapshot.value(QStringLiteral("values")).toObject());
        dropKeys(&d->lastKnown, d->localKeys);
    }
}

void CloudKeyValueStore::rememberLastKnown(const QVariantMap &values) {
    if (sameValues(values, d->lastKnown) && QFileInfo::exists(d->snapshotPath)) {
        return;
    }
    d->lastKnown = values;
    const QJsonObject snapshot{{QStringLiteral("file"), d->filePath},
                               {QStringLiteral("values"), encodedValues(values)}};
    QString failure;
    if (QFileInfo(QFileInfo(d->snapshotPath).absolutePath()).isDir() &&
        !writeJsonObject(d->snapshotPath, snapshot, &failure)) {
        qCWarning(lcCloud) << "Could not write" << d->snapshotPath << failure;
    }
}

bool CloudKeyValueStore::synchronize() {
    const bool written = writeFile();
    return d->defaults->synchronize() && written;
}

} // namespace platform
