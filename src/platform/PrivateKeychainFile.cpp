#include "platform/PrivateKeychainFile.h"

#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "platform/SafeFileWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcKeychain, "kelvora.keychain")

const QString ItemsKey = QStringLiteral("items");
const QString ServiceKey = QStringLiteral("service");
const QString AccountKey = QStringLiteral("account");
const QString PasswordKey = QStringLiteral("password");

enum Code { BackendFailed = 1, Malformed = 2, InputOutput = 3 };

Error keychainError(int code, const QString &description) {
    return Error(KeychainErrorDomain, code, description);
}

Error systemError(const QString &what, int number) {
    return keychainError(
        InputOutput, QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(strerror(number))));
}

qsizetype indexOfItem(const QJsonArray &items, const QString &service, const QString &account) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        if (item.value(ServiceKey).toString() == service &&
            item.value(AccountKey).toString() == account) {
            return i;
        }
    }
    return -1;
}

// The damaged files met and not yet handed out (main thread only, as every keychain use).
QStringList &damagedFilesFound() {
    static QStringList paths;
    return paths;
}

// The damaged files told of in this process: each is told once.
QSet<QString> &reported() {
    static QSet<QString> paths;
    return paths;
}

} // namespace

PrivateKeychainFile::PrivateKeychainFile(QString path)
    : m_path(std::move(path)) {}

bool PrivateKeychainFile::ensureFolder(Error *error) const {
    const QString folder = QFileInfo(m_path).absolutePath();
    if (QFileInfo(folder).isDir()) {
        return true;
    }
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent) || ::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
        Error::assign(error,
                      systemError(QStringLiteral("The keychain folder could not be made"), errno));
        return false;
    }
    return true;
}

bool PrivateKeychainFile::read(QJsonArray *items, Error *error) const {
    *items = {};
    const QByteArray nativePath = QFile::encodeName(m_path);
    struct stat status {};
    if (::lstat(nativePath.constData(), &status) != 0) {
        if (errno == ENOENT) {
            return true;
        }
        Error::assign(error,
                      systemError(QStringLiteral("The keychain file could not be read"), errno));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        Error::assign(error, keychainError(Malformed, QStringLiteral("The keychain file “%1” is "
                                                                     "not a regular file.")
                                                          .arg(m_path)));
        return false;
    }
    if ((status.st_mode & 077) != 0) {
        qCWarning(lcKeychain) << "Narrowing the mode of" << m_path << "to 0600";
        ::chmod(nativePath.constData(), 0600);
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        Error::assign(error, keychainError(InputOutput, file.errorString()));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject() ||
        !document.object().value(ItemsKey).isArray()) {
        Error::assign(error, damaged());
        return false;
    }
    *items = document.object().value(ItemsKey).toArray();
    // Mended: damaged again, it is told again.
    reported().remove(m_path);
    return true;
}

Error PrivateKeychainFile::damaged() const {
    QStringList &found = damagedFilesFound();
    if (!reported().contains(m_path)) {
        reported().insert(m_path);
        qCWarning(lcKeychain) << "The keychain file" << m_path
                              << "is damaged; it is kept as it is until it can be read again";
        found.append(m_path);
        if (QCoreApplication *application = QCoreApplication::instance()) {
            const QString path = m_path;
            QMetaObject::invokeMethod(
                application,
                [path] {
                    NotificationCenter::defaultCenter().post(
                        KeychainFileDamagedNotification, nullptr, {{QStringLiteral("path"), path}});
                },
                Qt::QueuedConnection);
        }
    }
    return keychainError(KeychainDamagedError,
                         QStringLiteral("The keychain file “%1” is damaged.").arg(m_path));
}

QStringList PrivateKeychainFile::takeDamagedFilesFound() {
    return std::exchange(damagedFilesFound(), {});
}

bool PrivateKeychainFile::isDamaged() const {
    QJsonArray items;
    Error error;
    return !read(&items, &error) && error.code() == KeychainDamagedError;
}

bool PrivateKeychainFile::write(const QJsonArray &items, Error *error) const {
    QByteArray data = QJsonDocument(QJsonObject{{ItemsKey, items}}).toJson(QJsonDocument::Indented);
    SafeFileWrite::Options options;
    options.permissions = 0600; // never readable by others, from the first byte on
    Error failure;
    const bool written = SafeFileWrite::replace(m_path, data, &failure, options);
    data.fill('\0');
    if (!written) {
        Error::assign(error,
                      keychainError(InputOutput, QStringLiteral("The keychain file could not be "
                                                                "written: %1")
                                                     .arg(failure.description())));
    }
    return written;
}

QString PrivateKeychainFile::password(const QString &service, const QString &account,
                                      Error *error) const {
    QJsonArray items;
    if (!read(&items, error)) {
        return {};
    }
    const qsizetype index = indexOfItem(items, service, account);
    if (index < 0) {
        return {};
    }
    const QJsonValue value = items.at(index).toObject().value(PasswordKey);
    if (!value.isString()) {
        Error::assign(error, keychainError(Malformed, QStringLiteral("The keychain item is "
                                                                     "damaged.")));
        return {};
    }
    QString result = value.toString();
    return result.isNull() ? QLatin1String("") : result;
}

bool PrivateKeychainFile::setPassword(const QString &service, const QString &account,
                                      const QString &password, Error *error) {
    if (!ensureFolder(error)) {
        return false;
    }
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(5000)) {
        Error::assign(error, keychainError(BackendFailed, QStringLiteral("The keychain file is "
                                                                         "in use.")));
        return false;
    }
    QJsonArray items;
    if (!read(&items, error)) {
        return false;
    }
    const QJsonObject item{{ServiceKey, service}, {AccountKey, account}, {PasswordKey, password}};
    const qsizetype index = indexOfItem(items, service, account);
    if (index >= 0) {
        if (items.at(index).toObject() == item) {
            return true;
        }
        items.replace(index, item);
    } else {
        items.append(item);
    }
    return write(items, error);
}

bool PrivateKeychainFile::deletePassword(const QString &service, const QString &account,
                                         Error *error) {
    if (!QFileInfo::exists(m_path)) {
        return true;
    }
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(5000)) {
        Error::assign(error, keychainError(BackendFailed, QStringLiteral("The keychain file is "
                                                                         "in use.")));
        return false;
    }
    QJsonArray items;
    if (!read(&items, error)) {
        return false;
    }
    const qsizetype index = indexOfItem(items, service, account);
    if (index < 0) {
        return true;
    }
    items.removeAt(index);
    return write(items, error);
}

} // namespace platform
