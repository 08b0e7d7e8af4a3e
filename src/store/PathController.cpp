#include "store/PathController.h"

#include "components/dropbox/ClientsManager.h"
#include "components/dropbox/UserClient.h"
#include "platform/Device.h"
#include "platform/KeychainAccess.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "shell/support/Logger.h"
#include "shell/support/StringAdditions.h"
#include "store/KeychainManager.h"
#include "store/PathControllerManagedObjectContext.h"
#include "store/ShadowMetadataDatabase.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString composed(const QString &path) {
    return path.normalized(QString::NormalizationForm_C);
}

} // namespace

std::unique_ptr<PathController> PathController::create(const QString &localRoot,
                                                       const QString &serverRoot,
                                                       const QString &persistentStorePath,
                                                       QObject *parent) {
    ensureClassInitialized();
    // The Documents folder's place, whether or not a folder stands there now.
    const QString root = localRoot.isEmpty() ? platform::Sandbox::documentsPath() : localRoot;
    std::unique_ptr<PathController> controller(
        new PathController(composed(QDir::cleanPath(QFileInfo(root).absoluteFilePath())), parent));

    QString server = serverRoot;
    if (server.isNull()) {
        platform::Error unreadable;
        server = KeychainManager::sharedKeychainManager().valueForKey(ServerRootDefaultsKey,
                                                                      &unreadable);
        // A keychain that cannot be read now does not make the whole Dropbox the server root: the
        // defaults hold the value the keychain held at the last start.
        if (unreadable) {
            server = platform::UserDefaults::standard().stringForKey(ServerRootDefaultsKey);
            controller->waitToSettleServerRoot();
        }
    }
    controller->setServerRoot(server.isNull() ? QStringLiteral("/") : server);

    controller->m_persistentStorePath =
        persistentStorePath.isEmpty()
            ? joinPathComponent(platform::Sandbox::applicationSupportPath(),
                                QStringLiteral("ShadowMetadata.sqlite"))
            : persistentStorePath;
    // Only a first launch may make a missing Documents folder: every launch leaves the store, so
    // after any earlier run the folder was the user's, and it stays missing until they put it
    // back while the controller works on.
    controller->m_localRootMayBeMade = !QFileInfo::exists(controller->m_persistentStorePath);
    controller->initManagedObjectContext();
    platform::Error error;
    if (!controller->ensureLocalRoot(&error)) {
        if (controller->mayMakeLocalRoot()) {
            KELVORA_LOG(Logger::LevelError,
                        QStringLiteral("Failed to create local directory for %1 %2")
                            .arg(root, error.description()));
            // The launch that failed leaves no store, so the next one is still a first launch.
            controller->m_context->close();
            ShadowMetadataDatabase::removeFiles(controller->m_persistentStorePath, nullptr);
            return nullptr;
        }
        KELVORA_LOG(Logger::LevelWarn,
                    QStringLiteral("The Documents folder %1 is missing; it is not made anew in "
                                   "the place of the user's")
                        .arg(root));
    }
    return controller;
}

PathController::PathController(const QString &localRoot, QObject *parent)
    : QObject(parent)
    , m_localRoot(localRoot) {}

PathController::~PathController() {
    KELVORA_LOG(Logger::LevelDebug, QStringLiteral("Dealloc PathController %1").arg(m_localRoot));
}

QString PathController::joinPathComponent(const QString &base, const QString &component) {
    QString tail = component;
    while (tail.startsWith(QLatin1Char('/'))) {
        tail.remove(0, 1);
    }
    QString joined = base;
    if (!tail.isEmpty()) {
        if (!joined.endsWith(QLatin1Char('/'))) {
            joined += QLatin1Char('/');
        }
        joined += tail;
    }
    while (joined.size() > 1 && joined.endsWith(QLatin1Char('/'))) {
        joined.chop(1);
    }
    return joined;
}

void PathController::setServerRoot(const QString &nameOrRoot) {
    Q_ASSERT_X(m_serverRoot.isNull() || dropboxClientsManager().authorizedClient() == nullptr,
               "PathController::setServerRoot", "Shouldn't be linked when changing server root");
    m_serverRoot = cleanServerRoot(nameOrRoot);
}

QString PathController::cleanServerRoot(const QString &nameOrRoot) {
    QString name = nameOrRoot;
    name.remove(QLatin1Char('\\'));
    name.remove(QLatin1Char(';'));
    // Only real folder names: "." and ".." would point the sync somewhere else on the server.
    QStringList components;
    for (const QString &component : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (component != u"." && component != u"..") {
            components.append(component);
        }
    }
    return composed(joinPathComponent(QStringLiteral("/"), components.join(u'/')));
}

void PathController::waitToSettleServerRoot() {
    m_serverRootUnsettled = true;
    platform::KeychainAccess &access = platform::KeychainAccess::shared();
    connect(&access, &platform::KeychainAccess::changed, this,
            &PathController::settleServerRootFromKeychain);
    access.startWaiting(this);
}

void PathController::settleServerRootFromKeychain() {
    if (!m_serverRootUnsettled) {
        return;
    }
    platform::Error unreadable;
    const QString kept =
        KeychainManager::sharedKeychainManager().valueForKey(ServerRootDefaultsKey, &unreadable);
    if (unreadable) {
        return;
    }
    m_serverRootUnsettled = false;
    platform::KeychainAccess &access = platform::KeychainAccess::shared();
    access.stopWaiting(this);
    disconnect(&access, &platform::KeychainAccess::changed, this,
               &PathController::settleServerRootFromKeychain);
    if (kept.isNull()) {
        return;
    }
    if (const QString root = cleanServerRoot(kept); root != m_serverRoot) {
        KELVORA_LOG(Logger::LevelInfo,
                    QStringLiteral("The Dropbox folder is %1, as the keychain holds").arg(root));
        // Not through setServerRoot(): the link may be back already, and nothing has synced
        // under the root taken meanwhile (the link could not be read either).
        m_serverRoot = root;
    }
}

PathController::Placement PathController::placementOf(const QString &path) const {
    const QString tail = path.isEmpty() ? QString() : localPathToRemembered(QDir::cleanPath(path));
    if (tail.isNull()) {
        return Placement::Outside;
    }
    return tail.isEmpty() ? Placement::LocalRoot : Placement::Item;
}

QString PathController::localPathToRemembered(const QString &localPath) const {
    const QString tail = StringAdditions::pathTailBelowFolder(composed(localPath), m_localRoot);
    if (tail.isNull()) {
        return {};
    }
    return tail == u"/" ? QString(QLatin1String("")) : tail;
}

QString PathController::localPathToServer(const QString &localPath) const {
    const QString tail = localPathToRemembered(localPath);
    if (tail.isNull()) {
        return composed(localPath);
    }
    return joinPathComponent(m_serverRoot, tail);
}

QString PathController::serverPathToLocal(const QString &serverPath) const {
    const QString tail = StringAdditions::pathTailBelowFolder(
        composed(serverPath), m_serverRoot, StringAdditions::PathMatch::Normalized);
    if (tail.isNull()) {
        return {};
    }
    return joinPathComponent(m_localRoot, tail);
}

QString PathController::localPathToNormalized(const QString &localPath) const {
    const QString tail = StringAdditions::pathTailBelowFolder(composed(localPath), m_localRoot);
    if (tail.isNull()) {
        return {};
    }
    return StringAdditions::normalizedDropboxPath(tail);
}

// Remembered paths --------------------------------------------------------------------------

namespace {

// A remembered tail read back from the defaults: below the root and free of "..", else null.
QString safeRememberedTail(const QVariant &stored) {
    if (!stored.isValid()) {
        return {};
    }
    const QString tail = stored.toString();
    if (tail.isNull()) {
        return {};
    }
    const QStringList parts = tail.split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral("..")) || tail.contains(QChar(0))) {
        return {};
    }
    return tail;
}

} // namespace

QString PathController::openFolderPath() const {
    const QString tail =
        safeRememberedTail(platform::UserDefaults::standard().object(OpenDirectoryPathKey));
    return tail.isNull() ? QString() : joinPathComponent(m_localRoot, tail);
}

QString PathController::openFilePath() const {
    const QString tail =
        safeRememberedTail(platform::UserDefaults::standard().object(OpenFilePathKey));
    return tail.isNull() ? QString() : joinPathComponent(m_localRoot, tail);
}

void PathController::setOpenFolderPath(const QString &localPath, const RememberingWindow &window) {
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (localPath.isNull()) {
        defaults.removeObject(OpenDirectoryPathKey);
        return;
    }
    const QString tail = localPathToRemembered(localPath);
    if (tail.isNull()) {
        KELVORA_LOG(
            Logger::LevelWarn,
            QStringLiteral("Not remembering a folder outside the local root: %1").arg(localPath));
        return;
    }
    defaults.setString(OpenDirectoryPathKey, tail);
    if (!platform::Device::isPad()) {
        setOpenFilePath(QString());
    } else if (!window.fillsScreen && window.showsLocalDocument) {
        setOpenFilePath(QString());
    }
}

void PathController::setOpenFilePath(const QString &localPath) {
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (localPath.isNull()) {
        defaults.removeObject(OpenFilePathKey);
        return;
    }
    const QString tail = localPathToRemembered(localPath);
    if (tail.isNull()) {
        KELVORA_LOG(
            Logger::LevelWarn,
            QStringLiteral("Not remembering a file outside the local root: %1").arg(localPath));
        return;
    }
    defaults.setString(OpenFilePathKey, tail);
    if (!platform::Device::isPad()) {
        setOpenFolderPath(QString());
    }
}

// Sync requests ------------------------------------------------------------------------------

bool PathController::syncAutomatically() const {
    return platform::UserDefaults::standard().boolForKey(SyncAutomaticallyDefaultsKey);
}

void PathController::enqueueFolderSyncPathOperationRequest(const QString &localFolderPath) {
    Q_ASSERT_X(!localFolderPath.isNull(), "PathController::enqueueFolderSyncPathOperationRequest",
               "no folder to sync");
    if (localFolderPath.isNull() || !m_folderSyncRequestHandler) {
        return;
    }
    m_folderSyncRequestHandler(composed(localFolderPath));
}

void PathController::requestParentSync(const QString &path) {
    if (syncAutomatically()) {
        enqueueFolderSyncPathOperationRequest(QFileInfo(QDir::cleanPath(path)).path());
    }
}
