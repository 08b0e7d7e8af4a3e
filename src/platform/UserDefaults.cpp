#include "platform/UserDefaults.h"

#include "platform/DamagedFile.h"
#include "platform/DefaultsValueCoding.h"
#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSettings>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcDefaults, "kelvora.defaults")

// QSettings reads "/" and "\" in a key as group separators; these three characters are escaped so
// that every key comes back as it was given.
QString escapedKey(const QString &key) {
    QString escaped;
    escaped.reserve(key.size());
    for (const QChar c : key) {
        if (c == QLatin1Char('%')) {
            escaped += QLatin1String("%25");
        } else if (c == QLatin1Char('/')) {
            escaped += QLatin1String("%2F");
        } else if (c == QLatin1Char('\\')) {
            escaped += QLatin1String("%5C");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QString unescapedKey(const QString &key) {
    QString plain;
    plain.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QStringView code = QStringView(key).mid(i, 3);
        if (code == QLatin1String("%25")) {
            plain += QLatin1Char('%');
        } else if (code == QLatin1String("%2F")) {
            plain += QLatin1Char('/');
        } else if (code == QLatin1String("%5C")) {
            plain += QLatin1Char('\\');
        } else {
            plain += key.at(i);
            continue;
        }
        i += 2;
    }
    return plain;
}

QVariant decodedSetting(const QVariant &raw, const QString &key) {
    QString text;
    if (raw.typeId() == QMetaType::QString) {
        text = raw.toString();
    } else if (raw.typeId() == QMetaType::QStringList || raw.typeId() == QMetaType::QVariantList) {
        // Only text typed into the file by hand, with commas and no quotes, reads as a list.
        text = raw.toStringList().join(QLatin1Char(','));
    } else {
        return raw;
    }
    Error error;
    const QVariant value = DefaultsValueCoding::decode(text, &error);
    if (error) {
        qCWarning(lcDefaults) << "Ignoring the malformed stored value of" << key;
    }
    return value;
}

// The file's entries as QSettings reads them: its key to the stored text (a list typed by hand
// with commas is joined again, as decodedSetting reads it).
using RawEntries = std::map<QString, QString>;

// Whether bytes are text as Kelvora writes it, or a person types it: UTF-8 with no control
// character but tabs and line breaks.
bool isText(const QByteArray &bytes) {
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if ((code < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || code == 0x7F) {
            return false;
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

// Whether text read from a damaged file may be what was written there (no byte that could not be
// read, no control character).
bool isSound(const QString &text) {
    for (const QChar c : text) {
        if (c == QChar::ReplacementCharacter ||
            (c.category() == QChar::Other_Control && c != QLatin1Char('\n') &&
             c != QLatin1Char('\t') && c != QLatin1Char('\r'))) {
            return false;
        }
    }
    return true;
}

struct SettingsFile {
    RawEntries entries;
    // The file could not be read whole (garbled bytes, a broken line): only its sound entries
    // are taken.
    bool damaged = false;
};

SettingsFile readSettingsFile(const QString &filePath) {
    SettingsFile read;
    QFile file(filePath);
    if (file.open(QIODevice::ReadOnly)) {
        read.damaged = !isText(file.readAll());
    }
    QSettings settings(filePath, QSettings::IniFormat);
    const QStringList keys = settings.allKeys();
    // Kelvora writes one section, [General]: a key of another (with a "/") is a broken line.
    read.damaged = read.damaged || settings.status() == QSettings::FormatError ||
                   std::any_of(keys.cbegin(), keys.cend(),
                               [](const QString &key) { return key.contains(QLatin1Char('/')); });
    for (const QString &rawKey : keys) {
        if (rawKey.isEmpty()) {
            continue;
        }
        const QVariant raw = settings.value(rawKey);
        QString text;
        if (raw.typeId() == QMetaType::QStringList || raw.typeId() == QMetaType::QVariantList) {
            text = raw.toStringList().join(QLatin1Char(','));
        } else if (raw.canConvert<QString>()) {
            text = raw.toString();
        } else {
            continue;
        }
        // From a damaged file only what Kelvora wrote is taken: a sound key of its one section,
        // and a value in the typed form exactly as it writes one.
        if (read.damaged &&
            !(isSound(rawKey) && !rawKey.contains(QLatin1Char('/')) && isSound(text) &&
              DefaultsValueCoding::encode(DefaultsValueCoding::decode(text)) == text)) {
            continue;
        }
        read.entries[rawKey] = text;
    }
    return read;
}

QVariantMap decodedValues(const RawEntries &entries) {
    QVariantMap values;
    for (const auto &[rawKey, text] : entries) {
        const QString key = unescapedKey(rawKey);
        const QVariant value = decodedSetting(text, key);
        if (value.isValid()) {
            values.insert(key, value);
        }
    }
    return values;
}

// The INI text QSettings reads back as entries: one [General] section, each key escaped as
// QSettings escapes keys, each value quoted (so that commas, semicolons and blanks stay text)
// with C-style escapes, and a leading "@" doubled.
void appendIniKey(const QString &key, QByteArray &out) {
    static const char hex[] = "0123456789ABCDEF";
    for (const QChar c : key) {
        const char16_t ch = c.unicode();
        if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') ||
            (ch >= u'0' && ch <= u'9') || ch == u'_' || ch == u'-' || ch == u'.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 0xF];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += hex[(ch >> shift) & 0xF];
            }
        }
    }
}

void appendIniValue(const QString &text, QByteArray &out) {
    const QString value = text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
    out += '"';
    bool escapeNextIfHexDigit = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t ch = value.at(i).unicode();
        const bool hexDigit =
            (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
        if (escapeNextIfHexDigit && hexDigit) {
            // After "\x..": a plain digit would be read as part of the escape.
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfHexDigit = false;
        switch (ch) {
        case u'\\':
            out += "\\\\";
            break;
        case u'"':
            out += "\\\"";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        default:
            if (ch < 0x20) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfHexDigit = true;
            } else {
                // A surrogate pair goes out as one character.
                const qsizetype length =
                    value.at(i).isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
                out += QStringView(value).mid(i, length).toUtf8();
                i += length - 1;
            }
        }
    }
    out += '"';
}

QByteArray iniText(const RawEntries &entries) {
    QByteArray text("[General]\n");
    for (const auto &[rawKey, value] : entries) {
        appendIniKey(rawKey, text);
        text += '=';
        appendIniValue(value, text);
        text += '\n';
    }
    return text;
}

// What identifies the file as it was written here: another writer's file differs.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    bool operator==(const FileIdentity &other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

std::optional<FileIdentity> identityOf(const QString &path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

bool sameValue(const QVariant &a, const QVariant &b) {
    return a.isValid() == b.isValid() && a.typeId() == b.typeId() && a == b;
}

qint64 clampedInteger(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double limit = 9223372036854775807.0; // 2^63
    if (value >= limit) {
        return std::numeric_limits<qint64>::max();
    }
    if (value <= -limit) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(value);
}

bool isNumber(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isFloatingPoint(const QVariant &value) {
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

} // namespace

struct UserDefaults::Private {
    QString filePath;
    mutable QMutex mutex;
    QVariantMap registered;
    QVariantMap stored;
    // The file has been read once: what is held comes from it.
    bool hasRead = false;
    // Changes not yet written: a value to write, or nothing for a removal.
    std::map<QString, std::optional<QVariant>> pending;
    bool flushScheduled = false;

    // The file's entries as last read or written here, and the file then; while the file is
    // still the one written here, nobody else changed it and it need not be read again.
    RawEntries entries;
    std::optional<FileIdentity> writtenFile;
    // A damaged file is written anew from its sound entries, once a copy of it is kept (and
    // never before: until then it is not written over).
    bool rewriteNeeded = false;
    bool damagedCopyMissing = false;
    std::optional<FileIdentity> copiedDamagedFile;

    // Reads the file again; returns the keys whose value differs from what was held before,
    // leaving out keys that still wait to be written.
    QStringList reload() {
        const std::optional<FileIdentity> now = identityOf(filePath);
        if (now && writtenFile && *now == *writtenFile) {
            return {};
        }
        writtenFile.reset();
        SettingsFile read = readSettingsFile(filePath);
        if (read.damaged) {
            keepDamagedFile(now);
            // Damaged while Kelvora runs: what it holds (the remembered folder and document
            // among it) was read whole before, and is what goes back into the file.
            if (hasRead) {
                for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
                    read.entries[escapedKey(it.key())] = DefaultsValueCoding::encode(it.value());
                }
            }
        }
        hasRead = true;
        entries = std::move(read.entries);
        return takeFresh(decodedValues(entries));
    }

    void keepDamagedFile(const std::optional<FileIdentity> &identity) {
        rewriteNeeded = true;
        if (identity && copiedDamagedFile && *identity == *copiedDamagedFile) {
            return;
        }
        Error error;
        const QString copy = DamagedFile::keepCopy(filePath, &error);
        damagedCopyMissing = copy.isNull();
        if (damagedCopyMissing) {
            qCWarning(lcDefaults) << "The settings file" << filePath
                                  << "is damaged:" << error.description();
            return;
        }
        copiedDamagedFile = identity;
        qCWarning(lcDefaults) << "The settings file" << filePath << "was damaged; it is kept as"
                              << copy;
        DamagedFile::report({filePath, copy});
    }

    QStringList takeFresh(const QVariantMap &fresh) {
        QStringList changed;
        for (auto it = fresh.cbegin(); it != fresh.cend(); ++it) {
            if (!sameValue(stored.value(it.key()), it.value())) {
                changed.append(it.key());
            }
        }
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (!fresh.contains(it.key())) {
                changed.append(it.key());
            }
        }
        stored = fresh;
        for (const auto &[key, value] : pending) {
            if (value) {
                stored.insert(key, *value);
            } else {
                stored.remove(key);
            }
            changed.removeAll(key);
        }
        return changed;
    }
};

UserDefaults::UserDefaults(const QString &filePath, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>()) {
    d->filePath = filePath;
    d->reload();
    if (d->rewriteNeeded) {
        flush();
    }
}

UserDefaults::~UserDefaults() {
    // Without the application object this is the static teardown, where Qt's own statics may be
    // gone already: what was not written when the application quit is dropped.
    if (QCoreApplication::instance())
        flush();
}

QString UserDefaults::standardFilePath() {
    return Sandbox::preferencesPath() + QStringLiteral("/kelvora.ini");
}

// The instances standard() made, one per sandbox. Instances of earlier sandboxes stay alive
// (someone may still hold one); their folder is gone, so they write nothing.
struct UserDefaults::StandardInstances {
    QMutex mutex;
    std::map<QString, std::unique_ptr<UserDefaults>> instances;
    QString currentEnvironment;
    UserDefaults *current = nullptr;
    // Whether the flush on quit is arranged with the running application object.
    bool flushOnQuitArranged = false;

    static StandardInstances &shared() {
        static StandardInstances shared;
        return shared;
    }

    // What is still pending is written when the application quits (aboutToQuit), and at the
    // latest while its object is destroyed, before the static teardown, where Qt's own statics
    // may already be gone. Called with the mutex held.
    void arrangeFlushOnQuit() {
        QCoreApplication *application = QCoreApplication::instance();
        if (flushOnQuitArranged || !application)
            return;
        flushOnQuitArranged = true;
        QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                         [] { shared().flushAll(); });
        qAddPostRoutine([] {
            StandardInstances &standard = shared();
            standard.flushAll();
            QMutexLocker locker(&standard.mutex);
            standard.flushOnQuitArranged = false;
        });
    }

    void flushAll() {
        QList<UserDefaults *> all;
        {
            QMutexLocker locker(&mutex);
            for (const auto &[path, instance] : instances)
                all.append(instance.get());
        }
        for (UserDefaults *each : std::as_const(all))
            each->flush();
    }
};

UserDefaults &UserDefaults::standard() {
    StandardInstances &standard = StandardInstances::shared();
    const QString environment = qEnvironmentVariable("KELVORA_HOME") + QLatin1Char('\n') +
                                qEnvironmentVariable("XDG_DATA_HOME") + QLatin1Char('\n') +
                                qEnvironmentVariable("HOME");
    QMutexLocker locker(&standard.mutex);
    standard.arrangeFlushOnQuit();
    if (!standard.current || environment != standard.currentEnvironment) {
        const QString path = standardFilePath();
        auto &slot = standard.instances[path];
        if (!slot) {
            slot = std::make_unique<UserDefaults>(path);
        }
        standard.current = slot.get();
        standard.currentEnvironment = environment;
    }
    return *standard.current;
}

QString UserDefaults::filePath() const {
    return d->filePath;
}

void UserDefaults::registerDefaults(const QVariantMap &values) {
    QMutexLocker locker(&d->mutex);
    d->registered.insert(values);
}

QVariantMap UserDefaults::registeredDefaults() const {
    QMutexLocker locker(&d->mutex);
    return d->registered;
}

QVariant UserDefaults::object(const QString &key) const {
    QMutexLocker locker(&d->mutex);
    const auto stored = d->stored.constFind(key);
    if (stored != d->stored.cend()) {
        return stored.value();
    }
    return d->registered.value(key);
}

bool UserDefaults::hasStoredValue(const QString &key) const {
    QMutexLocker locker(&d->mutex);
    return d->stored.contains(key);
}

bool UserDefaults::boolForKey(const QString &key) const {
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    if (isNumber(value)) {
        return value.toDouble() != 0.0;
    }
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            return true;
        }
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok && number != 0.0;
    }
    return false;
}

qint64 UserDefaults::integerForKey(const QString &key) const {
    const QVariant value = object(key);
    if (isFloatingPoint(value)) {
        return clampedInteger(value.toDouble());
    }
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        return value.toULongLong() > quint64(std::numeric_limits<qint64>::max())
                   ? std::numeric_limits<qint64>::max()
                   : qint64(value.toULongLong());
    }
    if (isNumber(value) || value.typeId() == QMetaType::Bool) {
        return value.toLongLong();
    }
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        if (ok) {
            return number;
        }
        const double real = text.toDouble(&ok);
        return ok ? clampedInteger(real) : 0;
    }
    return 0;
}

double UserDefaults::doubleForKey(const QString &key) const {
    const QVariant value = object(key);
    if (isNumber(value) || value.typeId() == QMetaType::Bool) {
        return value.toDouble();
    }
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? number : 0.0;
    }
    return 0.0;
}

QString UserDefaults::stringForKey(const QString &key) const {
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::QString) {
        return value.toString();
    }
    if (isFloatingPoint(value)) {
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    if (isNumber(value)) {
        return value.toString();
    }
    return {};
}

QStringList UserDefaults::stringListForKey(const QString &key) const {
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList();
    }
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        QStringList strings;
        for (const QVariant &each : list) {
            if (each.typeId() != QMetaType::QString) {
                return {};
            }
            strings.append(each.toString());
        }
        return strings;
    }
    return {};
}

QByteArray UserDefaults::dataForKey(const QString &key) const {
    const QVariant value = object(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const {
    const QVariant value = object(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

void UserDefaults::setObject(const QString &key, const QVariant &value) {
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    if (key.isEmpty() || !DefaultsValueCoding::canEncode(value)) {
        qCWarning(lcDefaults) << "Refusing to store a value of type" << value.typeName()
                              << "under the key" << key;
        return;
    }
    {
        QMutexLocker locker(&d->mutex);
        if (sameValue(d->stored.value(key), value)) {
            return;
        }
        d->stored.insert(key, value);
        d->pending[key] = value;
    }
    scheduleFlush();
    Q_EMIT valueChanged(key);
}

void UserDefaults::removeObject(const QString &key) {
    {
        QMutexLocker locker(&d->mutex);
        if (!d->stored.contains(key)) {
            return;
        }
        d->stored.remove(key);
        d->pending[key] = std::nullopt;
    }
    scheduleFlush();
    Q_EMIT valueChanged(key);
}

QVariantMap UserDefaults::dictionaryRepresentation() const {
    QMutexLocker locker(&d->mutex);
    return d->stored;
}

void UserDefaults::scheduleFlush() {
    {
        QMutexLocker locker(&d->mutex);
        if (d->flushScheduled) {
            return;
        }
        d->flushScheduled = true;
    }
    QMetaObject::invokeMethod(
        this, [this] { flush(); }, Qt::QueuedConnection);
}

bool UserDefaults::flush() {
    QStringList changedByOthers;
    bool written = true;
    {
        QMutexLocker locker(&d->mutex);
        d->flushScheduled = false;
        if (d->pending.empty() && !d->rewriteNeeded) {
            return true;
        }
        // The folder of a sandbox that has been removed (a finished test) is not made again.
        if (!QFileInfo(QFileInfo(d->filePath).absolutePath()).isDir()) {
            qCWarning(lcDefaults) << "The folder of" << d->filePath << "is gone; changes dropped";
            d->pending.clear();
            return false;
        }
        // What others wrote meanwhile is kept; the pending changes go on top of it.
        changedByOthers = d->reload();
        if (d->damagedCopyMissing) {
            d->keepDamagedFile(identityOf(d->filePath));
            if (d->damagedCopyMissing) {
                // Written over, the damaged file would be lost: the changes wait.
                return false;
            }
        }
        RawEntries entries = d->entries;
        for (const auto &[key, value] : d->pending) {
            if (value) {
                entries[escapedKey(key)] = DefaultsValueCoding::encode(*value);
            } else {
                entries.erase(escapedKey(key));
            }
        }
        Error error;
        written = SafeFileWrite::replace(d->filePath, iniText(entries), &error);
        if (written) {
            d->pending.clear();
            d->rewriteNeeded = false;
            d->entries = std::move(entries);
            d->writtenFile = identityOf(d->filePath);
            // The values as the file gives them back (a null string comes back empty), as a
            // later launch reads them.
            changedByOthers += d->takeFresh(decodedValues(d->entries));
        } else {
            qCWarning(lcDefaults) << "Could not write" << d->filePath << error.description();
        }
    }
    for (const QString &key : std::as_const(changedByOthers)) {
        Q_EMIT valueChanged(key);
    }
    return written;
}

bool UserDefaults::synchronize() {
    bool hasPending = false;
    {
        QMutexLocker locker(&d->mutex);
        hasPending = !d->pending.empty();
    }
    if (hasPending) {
        return flush();
    }
    QStringList changedByOthers;
    bool rewriteNeeded = false;
    {
        QMutexLocker locker(&d->mutex);
        changedByOthers = d->reload();
        rewriteNeeded = d->rewriteNeeded;
    }
    for (const QString &key : std::as_const(changedByOthers)) {
        Q_EMIT valueChanged(key);
    }
    return !rewriteNeeded || flush();
}

} // namespace platform
