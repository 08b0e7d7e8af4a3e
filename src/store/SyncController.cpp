#include "store/SyncController.h"

#include "components/dropbox/ClientsManager.h"
#include "components/dropbox/Endpoints.h"
#include "components/dropbox/UserClient.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "platform/Reachability.h"
#include "platform/StageTimes.h"
#include "platform/TemporaryFiles.h"
#include "platform/UserDefaults.h"
#include "shell/support/Logger.h"
#include "shell/support/StringAdditions.h"
#include "store/DownloadPlacement.h"
#include "store/FolderSyncPathOperation.h"
#include "store/PathController.h"
#include "store/PathControllerManagedObjectContext.h"
#include "store/SyncFiles.h"
#include "store/SyncPresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>

#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString DropboxWebDomain = QStringLiteral("www.dropbox.com");

QString composed(const QString &path) {
    return path.normalized(QString::NormalizationForm_C);
}

QString localized(const char *text) {
    return QCoreApplication::translate("SyncController", text);
}

} // namespace

SyncController::SyncController(PathController &pathController, dropbox::ClientsManager &clients,
                               QObject *parent, const ProbeStart &probeStart)
    : QObject(parent != nullptr ? parent : &pathController)
    , m_pathController(&pathController)
    , m_clients(clients)
    , m_getQueue(new platform::OperationQueue(QStringLiteral("get"), 6, this))
    , m_putQueue(new platform::OperationQueue(QStringLiteral("put"), 3, this))
    , m_deleteQueue(new platform::OperationQueue(QStringLiteral("delete"), 3, this))
    , m_folderQueue(new platform::OperationQueue(QStringLiteral("folder"), 1, this)) {
    connect(m_folderQueue, &platform::OperationQueue::allFinished, this,
            &SyncController::folderQueueFinished);
    connect(&m_backgroundSaveWatcher, &QFutureWatcher<void>::finished, this,
            &SyncController::finishBackgroundSave);
    pathController.setFolderSyncRequestHandler(
        [this](const QString &folder) { enqueueFolderSyncPathOperationRequest(folder); });

    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, BeginingFolderSyncNotification, &pathController,
                       [this](const platform::Notification &notification) {
                           beginingSyncNotification(
                               notification.userInfo.value(PathKey).toString());
                       });
    center.addObserver(this, EndingFolderSyncNotification, &pathController,
                       [this](const platform::Notification &notification) {
                           endingSyncNotification(notification.userInfo.value(PathKey).toString());
                       });
    // A keychain file found damaged while running: the user is told.
    center.addObserver(this, platform::KeychainFileDamagedNotification,
                       [this](const platform::Notification &) { presentPendingNotices(); });
    // A link that could not be read at the start is back: the sync it held back starts, in the
    // Dropbox folder the keychain holds beside the link.
    center.addObserver(this, dropbox::DropboxStoredLinkReadNotification,
                       [this](const platform::Notification &) {
                           if (m_pathController.isNull()) {
                               return;
                           }
                           m_pathController->settleServerRootFromKeychain();
                           if (isLinked() && m_pathController->syncAutomatically()) {
                               enqueueSyncOperationsForVisiblePaths();
                           }
                       });
    sweepLeftovers();
    startProbes(probeStart);
    // The records written in the last second reach the disk before the process ends.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this,
                &SyncController::saveStateIfPending);
    }
}

void SyncController::sweepLeftovers() {
    PathController &controller = *m_pathController;
    controller.resolvePendingDownloads();
    const QString root = controller.localRoot();
    const int leftovers = platform::TemporaryFiles::removeLeftoversEverywhere(
        [this, &controller, &root](const platform::TemporaryFiles::KeptFile &file) {
            QString keptAs;
            if (!DownloadPlacement::keepWordsOf(file, root, &keptAs)) {
                return false;
            }
            if (!keptAs.isEmpty()) {
                controller.enqueuePathChangedNotification(keptAs, CreatedPathsKey);
                // Back in its place, the document tells for itself; a copy is told of.
                if (keptAs != file.original) {
                    m_textsKeptAside.append(keptAs);
                }
            }
            return true;
        });
    if (leftovers > 0) {
        KELVORA_LOG(Logger::LevelInfo,
                    QStringLiteral("Removed %1 temporary files of an earlier run").arg(leftovers));
    }
}

void SyncController::setPresenter(SyncPresenter *presenter) {
    m_presenter = presenter;
    presentPendingNotices();
}

void SyncController::presentPendingNotices() {
    if (m_presenter == nullptr || m_pathController.isNull()) {
        return;
    }
    if (!m_textsKeptAside.isEmpty()) {
        QStringList names;
        for (const QString &path : std::as_const(m_textsKeptAside)) {
            names.append(QStringLiteral("“%1”").arg(QFileInfo(path).fileName()));
        }
        m_presenter->presentSyncNotice(
            localized("Text kept aside"),
            localized("%1 stopped while a download from Dropbox was taking the place of a "
                      "document. Text of the document that may be nowhere else was kept as %2.")
                .arg(QCoreApplication::applicationName(), names.join(QStringLiteral(", "))));
        m_textsKeptAside.clear();
    }
    if (const std::optional<PathController::ShadowStoreRebuild> &rebuild =
            m_pathController->shadowStoreRebuild()) {
        m_presenter->presentSyncNotice(
            localized("Sync records rebuilt"),
            localized("%1's record of what was last synced with Dropbox was damaged. It was kept "
                      "as “%2” and a new record was started.\n\nThe next sync compares your "
                      "documents with Dropbox afresh: documents that are the same on both sides "
                      "are recorded as they are, and where the two differ both texts are kept "
                      "(one in a conflicted copy). Documents deleted here or in Dropbox since "
                      "the last sync may come back.")
                .arg(QCoreApplication::applicationName(),
                     QFileInfo(rebuild->damagedCopyPath).fileName()));
        m_pathController->forgetShadowStoreRebuild();
    }
    for (const QString &path : platform::Keychain::takeDamagedFilesFound())
        presentKeychainDamaged(path);
}

void SyncController::presentKeychainDamaged(const QString &path) {
    m_presenter->presentSyncNotice(
        localized("Keychain file damaged"),
        localized("%1's keychain file “%2” is damaged. It is kept as it is: the Dropbox link and "
                  "the passcode it holds are not lost, but they cannot be read, and nothing is "
                  "stored in it, until the file is mended. Until then nothing syncs.")
            .arg(QCoreApplication::applicationName(), path),
        // Mended while the notice waited (for the unlock, say): nothing to tell.
        [path] { return platform::Keychain::isDamagedFile(path); });
}

bool SyncController::canSync() {
    if (m_pathController.isNull()) {
        return false;
    }
    if (m_pathController->isShadowStoreOpen()) {
        return true;
    }
    if (!m_storeRefusalLogged) {
        m_storeRefusalLogged = true;
        KELVORA_LOG(Logger::LevelError,
                    QStringLiteral("Not syncing: the shadow store cannot be opened (%1)")
                        .arg(m_pathController->storeError().description()));
    }
    return false;
}

namespace {

QString localRootRefusal() {
    return localized("The Documents folder is missing or was replaced, so %1 is not syncing it.")
        .arg(QCoreApplication::applicationName());
}

} // namespace

bool SyncController::localRootIsTheRecordedFolder() {
    if (m_pathController.isNull()) {
        return false;
    }
    const PathController::LocalRootState state = m_pathController->localRootState();
    if (state == PathController::LocalRootState::TheRecordedFolder) {
        m_localRootRefusalTold = false;
        return true;
    }
    if (!m_localRootRefusalTold) {
        KELVORA_LOG(Logger::LevelWarn,
                    QStringLiteral("Not syncing: the Documents folder %1 is %2")
                        .arg(m_pathController->localRoot(),
                             state == PathController::LocalRootState::Missing
                                 ? QStringLiteral("missing")
                                 : QStringLiteral("another folder than the one synced")));
    }
    return false;
}

bool SyncController::localRootMaySync() {
    if (localRootIsTheRecordedFolder()) {
        return true;
    }
    if (!m_localRootRefusalTold && m_presenter != nullptr) {
        m_localRootRefusalTold = true;
        m_presenter->presentSyncNotice(localized("Sync Stopped"), localRootRefusal());
    }
    return false;
}

SyncController *SyncController::of(const PathController *controller) {
    return controller
               ? controller->findChild<SyncController *>(QString(), Qt::FindDirectChildrenOnly)
               : nullptr;
}

void SyncController::announceSyncSpinnerView(bool bring) {
    Q_EMIT syncSpinnerViewAnnounced(bring);
}

SyncController::~SyncController() {
    finishBackgroundSave();
    if (!m_pathController.isNull()) {
        m_pathController->setFolderSyncRequestHandler({});
    }
    // The folders first: each cancels its items while they still exist.
    delete m_folderQueue;
    for (platform::OperationQueue *queue : {m_getQueue, m_putQueue, m_deleteQueue}) {
        queue->cancelAllOperations();
    }
}

void SyncController::startProbes(const ProbeStart &probeStart) {
    const dropbox::Endpoints endpoints = dropbox::Endpoints::fromEnvironment();
    const QUrl api = endpoints.apiUrl(QStringLiteral("files/get_metadata"));
    const QUrl content = endpoints.contentUrl(QStringLiteral("files/download"));
    if (!api.isValid() || !content.isValid()) {
        return;
    }
    m_apiProbe =
        new platform::Reachability(api.adjusted(QUrl::RemovePath | QUrl::RemoveQuery), this);
    m_contentProbe =
        new platform::Reachability(content.adjusted(QUrl::RemovePath | QUrl::RemoveQuery), this);
    for (platform::Reachability *probe : {m_apiProbe, m_contentProbe}) {
        connect(probe, &platform::Reachability::reachabilityChanged, this,
                &SyncController::reachabilityChanged);
    }
    // Never in the middle of the launch. Until a probe has an answer the servers count as
    // reachable, as they do before the first answer anyway.
    auto begin = [this] {
        for (platform::Reachability *probe : {m_apiProbe, m_contentProbe}) {
            probe->start();
        }
    };
    if (probeStart) {
        probeStart(this, std::move(begin));
    } else {
        QTimer::singleShot(0, this, std::move(begin));
    }
}

dropbox::UserClient *SyncController::client() const {
    return m_clients.authorizedClient();
}

bool SyncController::isLinked() const {
    return client() != nullptr;
}

bool SyncController::isServerReachable() const {
    bool reachable = true;
    for (const platform::Reachability *probe : {m_apiProbe, m_contentProbe}) {
        if (probe != nullptr && probe->status() == platform::Reachability::Status::NotReachable) {
            reachable = false;
        }
    }
    KELVORA_LOG(Logger::LevelDebug, reachable ? QStringLiteral("NO ISSUE WITH REACHABILITY")
                                              : QStringLiteral("REACHABILITY HAS ISSUE"));
    return reachable;
}

void SyncController::reachabilityChanged() {
    if (isServerReachable() && !m_pathController.isNull() &&
        m_pathController->syncAutomatically()) {
        enqueueSyncOperationsForVisiblePaths();
    }
}

bool SyncController::isQueued(const QString &folder) const {
    for (platform::Operation *operation : m_folderQueue->operations()) {
        const auto *folderOperation = qobject_cast<FolderSyncPathOperation *>(operation);
        if (folderOperation != nullptr && !folderOperation->isFinished() &&
            folderOperation->localPath() == folder) {
            return true;
        }
    }
    return false;
}

void SyncController::enqueueFolderSyncPathOperationRequest(const QString &localFolderPath) {
    Q_ASSERT_X(!localFolderPath.isNull(), "SyncController", "no folder to sync");
    if (localFolderPath.isNull() || !canSync() || !isLinked() || !isServerReachable() ||
        !localRootMaySync()) {
        return;
    }
    // The folder is worked on under its name on disk, whatever normalisation the caller used.
    const QString folder =
        SyncFiles::onDiskPath(QDir::cleanPath(localFolderPath), m_pathController->localRoot());
    if (isQueued(folder)) {
        return;
    }
    auto *operation = new FolderSyncPathOperation(folder, this);
    if (operation->syncController() == nullptr) {
        KELVORA_LOG(Logger::LevelWarn,
                    QStringLiteral("Not syncing a folder outside the local root"));
        delete operation;
        return;
    }
    setNetworkActivity(true);
    m_folderQueue->addOperation(operation);
    prefetchNextFolder();
}

namespace {

// Whether the work of one folder's pass may change what the other's server listing holds.
bool foldersOverlap(const QString &one, const QString &other) {
    using StringAdditions::PathMatch;
    return StringAdditions::isPathEqualOrInsideFolder(one, other, PathMatch::Normalized) ||
           StringAdditions::isPathEqualOrInsideFolder(other, one, PathMatch::Normalized);
}

} // namespace

void SyncController::folderPassBegins(const FolderSyncPathOperation &running) {
    for (platform::Operation *operation : m_folderQueue->operations()) {
        auto *waiting = qobject_cast<FolderSyncPathOperation *>(operation);
        if (waiting != nullptr && waiting != &running && waiting->hasPrefetch() &&
            foldersOverlap(waiting->localPath(), running.localPath())) {
            waiting->dropPrefetch();
        }
    }
    prefetchNextFolder();
}

void SyncController::prefetchNextFolder() {
    const FolderSyncPathOperation *running = nullptr;
    for (platform::Operation *operation : m_folderQueue->operations()) {
        auto *folder = qobject_cast<FolderSyncPathOperation *>(operation);
        if (folder == nullptr || folder->isFinished() || folder->isCancelled()) {
            continue;
        }
        if (folder->isExecuting()) {
            running = folder;
            continue;
        }
        // Only the next one: a listing asked for long before its pass would be needlessly old.
        if (running != nullptr && !foldersOverlap(folder->localPath(), running->localPath())) {
            folder->prefetch();
        }
        return;
    }
}

void SyncController::enqueueSyncOperationsForVisiblePaths() {
    if (m_pathController.isNull()) {
        return;
    }
    const QString folder = m_pathController->openFolderPath();
    if (!folder.isNull()) {
        enqueueFolderSyncPathOperationRequest(folder);
    }
    const QString file = m_pathController->openFilePath();
    if (!file.isNull()) {
        const QString fileFolder = QFileInfo(file).path();
        if (folder.isNull() || composed(fileFolder) != composed(folder)) {
            enqueueFolderSyncPathOperationRequest(fileFolder);
        }
    }
}

void SyncController::beginFullSync(FullSyncAlert alert) {
    m_fullSyncNamesFolders = alert == FullSyncAlert::Progress;
    if (alert == FullSyncAlert::None) {
        if (isServerReachable() && !m_pathController.isNull()) {
            enqueueFolderSyncPathOperationRequest(m_pathController->localRoot());
        }
        return;
    }
    if (!isLinked() && m_clients.storedLinkUnreadable()) {
        // Linked, but not reachable until the keyring answers: no account is missing.
        if (m_presenter != nullptr) {
            m_presenter->presentSyncAlert(localized("Dropbox can't be reached yet"),
                                          m_clients.storedLinkUnreadableMessage());
        }
        return;
    }
    if (!isLinked()) {
        if (m_presenter != nullptr) {
            m_presenter->presentSyncAlert(
                localized("Dropbox isn't linked"),
                localized("To sync you must first link to Dropbox in %1's settings.")
                    .arg(QCoreApplication::applicationName()));
        }
        return;
    }
    if (!canSync()) {
        if (m_presenter != nullptr) {
            m_presenter->presentSyncAlert(localized("The sync records cannot be opened"),
                                          localized("Nothing is synced until they can be: %1")
                                              .arg(m_pathController->storeError().description()));
        }
        return;
    }
    if (!isServerReachable()) {
        if (m_presenter != nullptr) {
            m_presenter->presentSyncAlert(
                localized("Dropbox is unreachable"),
                localized("To sync you must first have network access to ") + DropboxWebDomain +
                    QLatin1Char('.'));
        }
        return;
    }
    if (!localRootIsTheRecordedFolder()) {
        // The user asks: the answer comes each time (a sync that begins by itself says it once).
        if (m_presenter != nullptr) {
            m_localRootRefusalTold = true;
            m_presenter->presentSyncAlert(localized("Sync Stopped"), localRootRefusal());
        }
        return;
    }
    m_fullSyncVisited.clear();
    m_fullSyncProblems.clear();
    m_fullSyncRunning = true;
    enqueueFolderSyncPathOperationRequest(m_pathController->localRoot());
    if (m_presenter != nullptr) {
        m_presenter->presentSyncProgress(localized("Syncing All Folders..."), QStringLiteral("\n"),
                                         [this] {
                                             m_fullSyncRunning = false;
                                             cancelSync();
                                         });
    }
    if (!isSyncInProgress()) {
        endFullSync();
    }
}

bool SyncController::isSyncInProgress() const {
    for (platform::Operation *operation : m_folderQueue->operations()) {
        if (!operation->isFinished()) {
            return true;
        }
    }
    return false;
}

void SyncController::cancelSync() {
    for (platform::OperationQueue *queue : {m_folderQueue, m_getQueue, m_putQueue, m_deleteQueue}) {
        queue->cancelAllOperations();
    }
}

void SyncController::beginingSyncNotification(const QString &folder) {
    if (!m_fullSyncRunning) {
        return;
    }
    m_fullSyncVisited.insert(composed(folder));
    if (m_fullSyncNamesFolders && m_presenter != nullptr) {
        m_presenter->setSyncProgressMessage(
            localized("\"%1\"").arg(QFileInfo(QDir::cleanPath(folder)).fileName()));
    }
}

void SyncController::endingSyncNotification(const QString &folder) {
    if (m_fullSyncRunning && !m_pathController.isNull() &&
        m_pathController->stateForPath(folder) == PathStateError) {
        m_fullSyncProblems.insert(folder, m_pathController->errorForPath(folder));
    }
    if (m_fullSyncRunning) {
        const QDir directory(folder);
        // A link to a folder is not a subfolder: the sync never follows one.
        const QStringList names = directory.entryList(
            QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
        for (const QString &name : names) {
            const QString child = directory.filePath(name);
            // Each folder once per full sync, so a folder that sends the sync back to its parent
            // cannot make it go round.
            if (!m_fullSyncVisited.contains(composed(child))) {
                m_fullSyncVisited.insert(composed(child));
                enqueueFolderSyncPathOperationRequest(child);
            }
        }
    }
}

void SyncController::folderQueueFinished() {
    // The last folder's end notice (which may queue its subfolders) follows its finish: decide
    // once it has been handled.
    QTimer::singleShot(0, this, [this] {
        if (isSyncInProgress()) {
            return;
        }
        if (m_fullSyncRunning) {
            endFullSync();
        }
        saveStateNow();
        platform::TemporaryFiles::forgetFinishedPlacements();
        setNetworkActivity(false);
        Q_EMIT syncIdle();
    });
}

void SyncController::endFullSync() {
    m_fullSyncRunning = false;
    m_fullSyncVisited.clear();
    const QMap<QString, platform::Error> problems = std::exchange(m_fullSyncProblems, {});
    if (m_presenter != nullptr) {
        m_presenter->dismissSyncProgress();
        // What the rows of those folders say, all at once: the sync of everything ended, but not
        // everything is synced.
        if (!problems.isEmpty()) {
            // A few at most: a network gone midway fails every folder after it alike.
            constexpr qsizetype MostFoldersTold = 8;
            QStringList paragraphs;
            for (auto it = problems.cbegin();
                 it != problems.cend() && paragraphs.size() < MostFoldersTold; ++it) {
                const QString reason =
                    it.value() ? it.value().description() : localized("It could not be synced.");
                paragraphs.append(
                    QStringLiteral("“%1”: %2").arg(QFileInfo(it.key()).fileName(), reason));
            }
            if (problems.size() > MostFoldersTold) {
                paragraphs.append(localized("And %1 more folders: the row of each says why.")
                                      .arg(problems.size() - MostFoldersTold));
            }
            m_presenter->presentSyncNotice(localized("Not Everything Was Synced"),
                                           paragraphs.join(QStringLiteral("\n\n")));
        }
    }
}

void SyncController::saveStateSoon() {
    if (m_savePending) {
        return;
    }
    m_savePending = true;
    QTimer::singleShot(SaveDelayMs, this, [this] {
        if (m_savePending) {
            saveStateInBackground();
        }
    });
}

void SyncController::saveStateIfPending() {
    if (m_savePending || m_backgroundSave.isRunning()) {
        saveStateNow();
    }
}

namespace {

// The disk of folder flushed (its files' contents and the moves into place); run off the event
// loop, as it may take long on a busy disk.
void flushDiskOf(const QString &folder) {
    const int root =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root >= 0) {
        ::syncfs(root);
        ::close(root);
    }
}

} // namespace

void SyncController::saveStateNow() {
    m_savePending = false;
    if (m_pathController.isNull()) {
        return;
    }
    // A save under way first, so that its older values never land over these.
    finishBackgroundSave();
    // Files are written without a flush each; the records that describe them reach the disk
    // only after the files did.
    {
        const platform::StageTimes::Scope timed("records: disk flushed on the loop");
        flushDiskOf(m_pathController->localRoot());
    }
    const platform::StageTimes::Scope timed("records: saved");
    m_pathController->saveState();
}

void SyncController::saveStateInBackground() {
    m_savePending = false;
    if (m_pathController.isNull()) {
        return;
    }
    if (m_backgroundSave.isRunning()) {
        saveStateSoon(); // once this one is done
        return;
    }
    // The records as they are now, written once the disk holds every file they describe; what
    // changes meanwhile waits for the next save.
    m_preparedSave = m_pathController->prepareSave();
    if (!m_preparedSave) {
        return;
    }
    auto promise = std::make_shared<QPromise<void>>();
    m_backgroundSave = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, folder = m_pathController->localRoot()] {
        flushDiskOf(folder);
        promise->finish();
    });
    m_backgroundSaveWatcher.setFuture(m_backgroundSave);
}

void SyncController::finishBackgroundSave() {
    if (!m_preparedSave) {
        return;
    }
    m_backgroundSave.waitForFinished();
    const std::shared_ptr<const PreparedShadowSave> prepared = std::move(m_preparedSave);
    m_preparedSave.reset();
    if (m_pathController.isNull()) {
        return;
    }
    platform::Error failure;
    {
        const platform::StageTimes::Scope timed("records: saved after a flush off the loop");
        if (m_pathController->commitSave(*prepared, &failure) || !failure) {
            return;
        }
    }
    // The full save sets a store file that went bad aside and writes every record anew.
    saveStateNow();
}

void SyncController::setNetworkActivity(bool visible) {
    if (m_networkActivity != visible) {
        m_networkActivity = visible;
        Q_EMIT networkActivityIndicatorChanged(visible);
    }
}

void SyncController::unlink(bool resetClient) {
    PathController &controller = *m_pathController;
    const QDir root(controller.localRoot());
    const QStringList entries =
        root.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    ++m_generation;
    m_savePending = false;
    cancelSync();
    for (const QString &name : entries) {
        const QString path = root.filePath(name);
        controller.removeUnchangedItemsAtPath(path);
        controller.deleteShadowMetadataForLocalPath(path);
    }
    controller.resetShadowStore();
    m_localRootRefusalTold = false;
    if (resetClient) {
        m_clients.unlinkAndResetClients();
    }
    // The device goes back to where it stood before its first sync: no folder or file is
    // remembered as open, while the windows go on showing what they show.
    controller.setOpenFilePath(QString());
    controller.setOpenFolderPath(QString());
    platform::UserDefaults::standard().synchronize();
    if (m_fullSyncRunning) {
        endFullSync();
    }
}

void SyncController::loginSuccess() {
    platform::NotificationCenter::defaultCenter().post(PathControllerLinkedNotification,
                                                       m_pathController.data());
    if (m_autosyncOnLink) {
        beginFullSync(FullSyncAlert::None);
    }
}

void SyncController::loginFailed() {
    for (platform::OperationQueue *queue : {m_getQueue, m_putQueue, m_deleteQueue}) {
        queue->cancelAllOperations();
    }
    platform::NotificationCenter::defaultCenter().post(PathControllerLinkFailedNotification,
                                                       m_pathController.data());
}
