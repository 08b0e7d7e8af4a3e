#include "components/snippets/SnippetStore.h"

#include "components/snippets/SnippetKeys.h"
#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>

namespace snippets {

namespace {

enum ErrorCode { StorageFailed = 10, StorageUnreadable = 11 };

const QString DefaultStorePage = QStringLiteral("https://textexpander.com/");
constexpr qint64 MaximumFileSize = 64 * 1024 * 1024;

std::atomic<bool> &processExpansionSwitch() {
    static std::atomic<bool> enabled{true};
    return enabled;
}

std::atomic<quint64> &storedChanges() {
    static std::atomic<quint64> changes{0};
    return changes;
}

platform::UserDefaults &defaults() {
    return platform::UserDefaults::standard();
}

QVariantMap encodeError(const platform::Error &error) {
    return {{QStringLiteral("domain"), error.domain()},
            {QStringLiteral("code"), qint64(error.code())},
            {QStringLiteral("description"), error.description()}};
}

platform::Error decodeError(const QVariantMap &stored) {
    if (stored.isEmpty())
        return {};
    return platform::Error(stored.value(QStringLiteral("domain")).toString(),
                           stored.value(QStringLiteral("code")).toInt(),
                           stored.value(QStringLiteral("description")).toString());
}

platform::Error storageError(int code, const QString &description) {
    return platform::Error(SnippetErrorDomain, code, description);
}

} // namespace

bool SnippetStore::expansionEnabled() {
    return processExpansionSwitch().load();
}

void SnippetStore::setExpansionEnabled(bool enabled) {
    processExpansionSwitch().store(enabled);
}

bool SnippetStore::storedExpansionEnabled() {
    return defaults().boolForKey(SnippetExpansionEnabledDefaultsKey);
}

void SnippetStore::setStoredExpansionEnabled(bool enabled) {
    defaults().setBool(SnippetExpansionEnabledDefaultsKey, enabled);
}

SnippetLoadStatus SnippetStore::loadStatus() {
    SnippetLoadStatus status;
    status.loaded = defaults().boolForKey(SnippetsLoadedDefaultsKey);
    status.count = qMax<qint64>(0, defaults().integerForKey(SnippetsCountDefaultsKey));
    const QString date = defaults().stringForKey(SnippetsLoadDateDefaultsKey);
    if (!date.isEmpty())
        status.loadDate = QDateTime::fromString(date, Qt::ISODateWithMs);
    status.error = decodeError(defaults().dictionaryForKey(SnippetsLoadErrorDefaultsKey));
    return status;
}

QString SnippetStore::snippetsFilePath() {
    return QDir(platform::Sandbox::applicationSupportPath())
        .filePath(QStringLiteral("Snippets.json"));
}

bool SnippetStore::storeSnippets(const QMap<QString, Snippet> &snippets, const QDateTime &loadDate,
                                 platform::Error *error) {
    QJsonObject object;
    for (auto it = snippets.begin(); it != snippets.end(); ++it)
        object.insert(it.key(), it.value().toJson());
    platform::SafeFileWrite::Options options;
    options.permissions = 0600;
    const bool written = platform::SafeFileWrite::replace(
        snippetsFilePath(),
        QJsonDocument(QJsonObject{{QStringLiteral("snippets"), object}})
            .toJson(QJsonDocument::Compact),
        nullptr, options);
    if (!written) {
        const platform::Error failure =
            storageError(StorageFailed, QStringLiteral("The snippets could not be saved."));
        recordLoadError(failure);
        platform::Error::assign(error, failure);
        return false;
    }
    defaults().setInteger(SnippetsCountDefaultsKey, snippets.size());
    defaults().setString(SnippetsLoadDateDefaultsKey, loadDate.toString(Qt::ISODateWithMs));
    defaults().removeObject(SnippetsLoadErrorDefaultsKey);
    defaults().setBool(SnippetsLoadedDefaultsKey, true);
    ++storedChanges();
    return true;
}

quint64 SnippetStore::changeCount() {
    return storedChanges().load();
}

void SnippetStore::recordLoadError(const platform::Error &error) {
    defaults().setDictionary(SnippetsLoadErrorDefaultsKey, encodeError(error));
}

QMap<QString, Snippet> SnippetStore::snippets(platform::Error *error) {
    QFile file(snippetsFilePath());
    const platform::Error unreadable =
        storageError(StorageUnreadable, QStringLiteral("The saved snippets could not be read."));
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaximumFileSize) {
        platform::Error::assign(error, unreadable);
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonValue stored = document.object().value(QStringLiteral("snippets"));
    if (!stored.isObject()) {
        platform::Error::assign(error, unreadable);
        return {};
    }
    QMap<QString, Snippet> snippets;
    const QJsonObject object = stored.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (const std::optional<Snippet> snippet = Snippet::fromJson(it.value()))
            snippets.insert(it.key(), *snippet);
    }
    return snippets;
}

QUrl SnippetStore::storePageURL() {
    defaults().registerDefaults({{SnippetCompanionStorePageDefaultsKey, DefaultStorePage}});
    const QUrl url(defaults().stringForKey(SnippetCompanionStorePageDefaultsKey), QUrl::StrictMode);
    const bool web =
        url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    return url.isValid() && web ? url : QUrl(DefaultStorePage);
}

} // namespace snippets
