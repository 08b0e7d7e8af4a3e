#include "store/PathController.h"

#include "components/dropbox/ClientsManager.h"
#include "components/dropbox/UserClient.h"
#include "platform/Keychain.h"
#include "platform/KeychainAccess.h"
#include "platform/UserDefaults.h"
#include "shell/support/Logger.h"
#include "store/KeychainManager.h"
#include "store/SyncedNames.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

const QString DropboxWebDomain = QStringLiteral("www.dropbox.com");

// Values of the class side, read once from the defaults they belong to. When the standard
// defaults are replaced (another sandbox), everything is read and registered again.
struct ClassState {
    QPointer<platform::UserDefaults> defaults;
    std::optional<QString> defaultType;
    std::optional<QSet<QString>> types;
    // Waits with KeychainAccess while the keychain's copy of the settings cannot be read.
    std::unique_ptr<QObject> mirrorWatch;
};

ClassState &classState() {
    static ClassState state;
    return state;
}

bool isUsableExtension(const QString &type) {
    if (type.isEmpty() || type.contains(QLatin1Char('/')) || type.contains(QLatin1Char('\\'))) {
        return false;
    }
    return std::none_of(type.cbegin(), type.cend(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

dropbox::ClientsManager &PathController::dropboxClientsManager() {
    // Kept for the whole process, like the link it holds.
    static dropbox::ClientsManager *manager = [] {
        auto *clients = new dropbox::ClientsManager(platform::Keychain::standard());
        clients->setupWithAppKey(dropbox::ClientsManager::appKeyFromBuildSettings());
        return clients;
    }();
    return *manager;
}

void PathController::ensureClassInitialized() {
    dropboxClientsManager();
    ClassState &state = classState();
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (state.defaults == &defaults) {
        return;
    }
    state = ClassState();
    state.defaults = &defaults;

    defaults.registerDefaults({
        {SyncAutomaticallyDefaultsKey, true},
        {TextFileDefaultExtensionDefaultsKey, QStringLiteral("txt")},
        {TextFileExtensionsDefaultsKey, QStringLiteral("css,ft,html,brindle,txt,xml")},
        {ServerRootDefaultsKey, joinPathComponent(QStringLiteral("/"), QStringLiteral("Pennrow"))},
    });

    if (!reconcileKeychainMirror()) {
        // Read again once the keychain may answer (a keyring unlocked, a Secret Service started).
        state.mirrorWatch = std::make_unique<QObject>();
        QObject::connect(&platform::KeychainAccess::shared(), &platform::KeychainAccess::changed,
                         state.mirrorWatch.get(), [] {
                             ClassState &current = classState();
                             if (!current.mirrorWatch || !reconcileKeychainMirror()) {
                                 return;
                             }
                             QObject *watch = current.mirrorWatch.release();
                             platform::KeychainAccess::shared().stopWaiting(watch);
                             watch->deleteLater();
                         });
        platform::KeychainAccess::shared().startWaiting(state.mirrorWatch.get());
    }
}

bool PathController::reconcileKeychainMirror() {
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    KeychainManager &keychain = KeychainManager::sharedKeychainManager();
    bool read = true;
    for (const QString &key : {ServerRootDefaultsKey, TextFileExtensionsDefaultsKey}) {
        platform::Error error;
        const QString mirrored = keychain.valueForKey(key, &error);
        if (error) {
            // Not read is not "none": the defaults are neither replaced nor written over it.
            read = false;
        } else if (!mirrored.isNull()) {
            // Written only when it differs: the same value written at every start would only
            // make each start wait for the disk.
            if (!defaults.hasStoredValue(key) || defaults.stringForKey(key) != mirrored) {
                defaults.setString(key, mirrored);
                defaults.synchronize();
                if (key == TextFileExtensionsDefaultsKey) {
                    classState().types.reset();
                }
            }
        } else {
            keychain.setValue(defaults.stringForKey(key), key);
        }
    }
    return read;
}

QString PathController::defaultTextFileType() {
    ensureClassInitialized();
    ClassState &state = classState();
    if (!state.defaultType) {
        state.defaultType =
            platform::UserDefaults::standard().stringForKey(TextFileDefaultExtensionDefaultsKey);
    }
    return *state.defaultType;
}

void PathController::setDefaultTextFileType(const QString &type) {
    const QString trimmed = type.trimmed();
    if (!isUsableExtension(trimmed)) {
        KELVORA_LOG(Logger::LevelWarn,
                    QStringLiteral("Refusing an unusable default file type: %1").arg(type));
        return;
    }
    if (trimmed == defaultTextFileType()) {
        return;
    }
    classState().defaultType = trimmed;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setString(TextFileDefaultExtensionDefaultsKey, trimmed);
    if (!textFileTypes().contains(trimmed.toLower())) {
        setTextFileTypes(QStringLiteral("%1,%2").arg(
            defaults.stringForKey(TextFileExtensionsDefaultsKey), trimmed));
    }
}

QSet<QString> PathController::textFileTypes() {
    ensureClassInitialized();
    ClassState &state = classState();
    if (!state.types) {
        QSet<QString> types;
        const QString list =
            platform::UserDefaults::standard().stringForKey(TextFileExtensionsDefaultsKey);
        for (const QString &part : list.split(QLatin1Char(','))) {
            types.insert(part.trimmed().toLower());
        }
        state.types = types;
    }
    return *state.types;
}

void PathController::setTextFileTypes(const QString &commaSeparatedTypes) {
    ensureClassInitialized();
    classState().types.reset();

    QStringList types;
    for (const QString &part : commaSeparatedTypes.split(QLatin1Char(','))) {
        const QString type = part.trimmed().toLower();
        // An empty entry ("txt,,md") is the empty type: files without an extension ("Makefile")
        // are synced too.
        if (!types.contains(type)) {
            types.append(type);
        }
    }
    const QString defaultType = defaultTextFileType().toLower();
    if (!defaultType.isEmpty() && !types.contains(defaultType)) {
        types.prepend(defaultType);
    }
    std::sort(types.begin(), types.end());

    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setString(TextFileExtensionsDefaultsKey, types.join(QLatin1Char(',')));
    KeychainManager::sharedKeychainManager().setValue(
        defaults.stringForKey(TextFileExtensionsDefaultsKey), TextFileExtensionsDefaultsKey);
}

bool PathController::isPermanentPlaceholder(const QString &path) {
    return !textFileTypes().contains(SyncedNames::extensionOfName(QFileInfo(path).fileName()));
}

platform::Error PathController::documentsFolderCannotBeRenamedError() {
    return platform::Error(QString(), 1,
                           QCoreApplication::translate("PathController",
                                                       "The Documents folder can't be renamed. "
                                                       "You can rename all files and non-synced "
                                                       "folders."));
}

platform::Error PathController::syncedFoldersCannotBeRenamedError() {
    const QString text = QCoreApplication::translate(
        "PathController", "Synced folders cannot be renamed from this app. You should "
                          "rename then on %1 or with another Dropbox client that "
                          "supports renaming.");
    return platform::Error(QString(), 1, text.arg(DropboxWebDomain));
}
