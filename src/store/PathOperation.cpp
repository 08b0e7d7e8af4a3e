#include "store/PathOperation.h"

#include "components/dropbox/RequestError.h"
#include "components/dropbox/RouteError.h"
#include "components/dropbox/UserClient.h"
#include "platform/StageTimes.h"
#include "shell/support/Logger.h"
#include "store/FolderSyncPathOperation.h"
#include "store/PathController.h"
#include "store/ShadowMetadata.h"
#include "store/SyncController.h"
#include "store/SyncFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <memory>

PathOperation::PathOperation(const QString &localPath,
                             std::optional<dropbox::Metadata> serverMetadata)
    : m_filesMetaData(std::move(serverMetadata))
    , m_localPath(localPath) {
    Q_ASSERT_X(!localPath.isEmpty(), "PathOperation", "an operation needs a path");
}

PathOperation::~PathOperation() = default;

QString PathOperation::serverPath() const {
    if (!m_serverPath.isEmpty()) {
        return m_serverPath;
    }
    const PathController *controller = pathController();
    return controller != nullptr ? controller->serverPathForLocalPath(m_localPath) : QString();
}

void PathOperation::setSyncController(SyncController *controller) {
    m_syncController = controller;
    if (controller != nullptr) {
        m_generation = controller->generation();
        if (!validateLocalPath()) {
            m_syncController = nullptr;
        }
    }
}

void PathOperation::setFolderSyncPathOperation(FolderSyncPathOperation *parent) {
    m_folderSyncPathOperation = parent;
}

FolderSyncPathOperation *PathOperation::folderSyncPathOperation() const {
    return m_folderSyncPathOperation;
}

QString PathOperation::description() const {
    const PathController *controller = pathController();
    const QString path =
        controller != nullptr ? controller->localPathToNormalized(m_localPath) : QString();
    return QStringLiteral("<%1 %2> %3")
        .arg(QString::fromLatin1(metaObject()->className()))
        .arg(quintptr(this), 0, 16)
        .arg(path.isNull() ? m_localPath : path);
}

void PathOperation::start() {
    if (isFinished()) {
        return;
    }
    m_operationStarted = true;
    if (isCancelled()) {
        finishWith();
        return;
    }
    setExecuting(true);
    KELVORA_LOG(Logger::LevelInfo, QStringLiteral("Executing %1").arg(description()));
    if (isStale()) {
        finishWith();
        return;
    }
    if (finishIfLocalRootNotSynced()) {
        return;
    }
    if (const platform::Error refused = containmentError()) {
        finishWith(refused);
        return;
    }
    main();
}

bool PathOperation::finishIfLocalRootNotSynced() {
    if (m_syncController.isNull() || m_syncController->localRootMaySync()) {
        return false;
    }
    // The records are another folder's: nothing is written into them either.
    m_createShadowMetadataOnFinish = false;
    m_filesMetaData.reset();
    finishWith();
    return true;
}

platform::Error PathOperation::containmentError() const {
    return SyncFiles::folderContainmentError(QFileInfo(m_localPath).path(),
                                             pathController()->localRoot());
}

void PathOperation::cancel() {
    if (isExecuting() || isFinished()) {
        return;
    }
    // The empty placeholder of a download that will not run goes with it.
    PathController *controller = pathController();
    if (controller != nullptr && !isStale() &&
        controller->stateForPath(m_localPath) == PathStateTemporaryPlaceholder &&
        QFileInfo(m_localPath).isFile() && QFileInfo(m_localPath).size() == 0) {
        if (QFile::remove(m_localPath)) {
            controller->enqueuePathChangedNotification(m_localPath, RemovedPathsKey);
        }
    }
    platform::Operation::cancel();
    KELVORA_LOG(Logger::LevelInfo, QStringLiteral("Canceled %1").arg(description()));
    if (m_operationStarted) {
        finishWith();
    }
}

bool PathOperation::isStale() const {
    return m_syncController.isNull() || m_syncController->generation() != m_generation ||
           pathController() == nullptr;
}

PathController *PathOperation::pathController() const {
    return m_syncController.isNull() ? nullptr : m_syncController->pathControllerIfAlive();
}

dropbox::UserClient *PathOperation::client() const {
    return m_syncController.isNull() ? nullptr : m_syncController->client();
}

bool PathOperation::validateLocalPath() {
    PathController *controller = pathController();
    Q_ASSERT_X(controller != nullptr, "PathOperation::validateLocalPath",
               "Path Controller local root is nil");
    if (controller != nullptr &&
        controller->placementOf(m_localPath) == PathController::Placement::Item) {
        return true;
    }
    const platform::Error error(
        PathValidationErrorDomain, 1,
        QCoreApplication::translate("PathOperation", "Path validate failed, please report this "
                                                     "problem to Fennick."));
    KELVORA_LOG(
        Logger::LevelError,
        QStringLiteral("PathOperation created with invalid local path %1").arg(description()));
    if (m_operationStarted) {
        finishWith(error);
    }
    return false;
}

bool PathOperation::finishIfUnreachable() {
    if (m_syncController.isNull() || m_syncController->isServerReachable()) {
        return false;
    }
    finishWith(unreachableError());
    return true;
}

dropbox::UserClient *PathOperation::clientToStart() {
    if (isStale() || isCancelled()) {
        finishWith();
        return nullptr;
    }
    if (finishIfUnreachable()) {
        return nullptr;
    }
    dropbox::UserClient *dropbox = client();
    if (dropbox == nullptr) {
        finishWith(unreachableError());
    }
    return dropbox;
}

platform::Error PathOperation::unreachableError() {
    return platform::Error(
        QStringLiteral("NSURLErrorDomain"), -1005,
        QCoreApplication::translate("PathOperation", "The network connection was lost."));
}

platform::Error PathOperation::routeFailure(const dropbox::RouteError &error) {
    QString text;
    if (error.tags().contains(QStringLiteral("insufficient_space"))) {
        text = QCoreApplication::translate("PathOperation", "Your Dropbox is full.");
    } else if (error.tags().contains(QStringLiteral("no_write_permission"))) {
        text = QCoreApplication::translate("PathOperation",
                                           "You may not change this item in your Dropbox.");
    } else if (error.tags().contains(QStringLiteral("payload_too_large")) ||
               error.tags().contains(QStringLiteral("too_large"))) {
        text = QCoreApplication::translate("PathOperation", "The file is too large for Dropbox.");
    } else if (error.tags().contains(QStringLiteral("disallowed_name"))) {
        text = QCoreApplication::translate("PathOperation", "Dropbox does not allow this name.");
    } else {
        text = QCoreApplication::translate("PathOperation", "Dropbox refused the change.");
    }
    const platform::Error base = error.toError();
    return platform::Error(base.domain(), base.code(),
                           QStringLiteral("%1 (%2)").arg(text, error.tagPath()), base.userInfo());
}

ShadowMetadata *PathOperation::shadowMetadata(bool create) {
    PathController *controller = pathController();
    return controller == nullptr ? nullptr
                                 : controller->shadowMetadataForLocalPath(m_localPath, create);
}

void PathOperation::updatePathActivity(PathActivity activity) {
    if (PathController *controller = pathController(); controller != nullptr && !isStale()) {
        controller->setPathActivity(activity, m_localPath);
    }
}

void PathOperation::requestCleanupPass() {
    if (FolderSyncPathOperation *parent = m_folderSyncPathOperation.data()) {
        parent->setNeedsCleanupSync(true);
    }
}

void PathOperation::deleteLocalPath() {
    PathController *controller = pathController();
    if (controller == nullptr || isStale()) {
        finishWith();
        return;
    }
    readSyncedVersionsThen(m_localPath, [this] {
        PathController *controller = pathController();
        if (controller == nullptr || isStale() || isCancelled()) {
            finishWith();
            return;
        }
        bool removedAll = true;
        controller->removeUnchangedItemsAtPath(m_localPath, nullptr, &removedAll,
                                               PathController::ContentCheck::StampOnly);
        controller->deleteShadowMetadataForLocalPath(m_localPath);
        m_createShadowMetadataOnFinish = false;
        if (!removedAll) {
            requestCleanupPass();
        }
        finishWith();
    });
}

void PathOperation::readSyncedVersionsThen(const QString &path, std::function<void()> then) {
    const QStringList files = pathController()->filesToReadForSyncedVersion(path);
    if (files.isEmpty()) {
        then();
        return;
    }
    using Read = QHash<QString, SyncFiles::StampedHash>;
    auto *watcher = new QFutureWatcher<Read>(this);
    connect(watcher, &QFutureWatcher<Read>::finished, this,
            [this, watcher, then = std::move(then)] {
                watcher->deleteLater();
                if (PathController *controller = pathController(); controller && !isStale()) {
                    controller->recordReadSyncedVersions(watcher->result());
                }
                then();
            });
    auto promise = std::make_shared<QPromise<Read>>();
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, files] {
        Read read;
        for (const QString &file : files) {
            if (const std::optional<SyncFiles::StampedHash> hashed =
                    SyncFiles::stampedContentHash(file)) {
                read.insert(file, *hashed);
            }
        }
        promise->addResult(read);
        promise->finish();
    });
}

void PathOperation::retryWithDBError(const platform::Error &requestError) {
    if (isStale()) {
        finishWith();
        return;
    }
    // A download refused for what the server sent would only be refused again.
    if (m_retriesRemaining <= 0 ||
        dropbox::isRequestError(requestError, dropbox::RequestErrorCode::RefusedDownload)) {
        finishWith(requestError);
        return;
    }
    --m_retriesRemaining;
    const int number = RetryCount - m_retriesRemaining;
    KELVORA_LOG(Logger::LevelInfo, QStringLiteral("Retry #%1 %2").arg(number).arg(description()));
    int delay = number * RetryStepMs;
    const int retryAfter = dropbox::retryAfterSeconds(requestError);
    if (retryAfter > 0) {
        delay = std::max(delay, std::min(retryAfter * 1000, MaximumRetryAfterMs));
    }
    QTimer::singleShot(delay, this, [this] {
        if (isFinished()) {
            return;
        }
        if (isStale()) {
            finishWith();
            return;
        }
        if (finishIfLocalRootNotSynced()) {
            return;
        }
        main();
    });
}

void PathOperation::finishWith(const platform::Error &error) {
    const platform::StageTimes::Scope timed("operation: finished and recorded");
    if (!m_operationStarted || isFinished()) {
        return;
    }
    const bool stale = isStale();
    if (!isCancelled() && !stale) {
        updatedShadowMetadata(error);
    }
    if (!stale) {
        updatePathActivity(PathActivityIdle);
    }
    QPointer<FolderSyncPathOperation> parent = m_folderSyncPathOperation;
    finish();
    if (!parent.isNull() && parent.data() != static_cast<PathOperation *>(this)) {
        parent->pathOperationFinished(this);
    }
}

void PathOperation::updatedShadowMetadata(const platform::Error &error) {
    PathController *controller = pathController();
    if (controller == nullptr) {
        return;
    }
    ShadowMetadata *record = shadowMetadata(m_createShadowMetadataOnFinish);
    if (error) {
        if (record != nullptr && !record->isDeleted()) {
            record->setPathError(error);
            record->setPathState(errorPathState());
        }
        controller->enqueuePathChangedNotification(m_localPath, StateChangedPathsKey);
        KELVORA_LOG(
            Logger::LevelError,
            QStringLiteral("Finishing With Error %1 %2").arg(description(), error.description()));
    } else if (m_filesMetaData && !m_filesMetaData->isDeleted()) {
        if (record != nullptr && !record->isDeleted()) {
            const dropbox::Metadata &entry = *m_filesMetaData;
            if (entry.isFile()) {
                record->setLastSyncName(QFileInfo(m_localPath).fileName());
                if (m_updatedLastSyncHashOnFinish && record->lastSyncHash() != entry.contentHash) {
                    record->setLastSyncHash(entry.contentHash);
                }
                record->setClientMTime(entry.clientModified);
                record->setLastSyncDate(entry.serverModified);
                record->setLastSyncIsDirectory(false);
            } else {
                record->setLastSyncName(entry.name);
                record->setLastSyncIsDirectory(true);
                if (!entry.id.isEmpty()) {
                    record->setLastSyncID(entry.id);
                }
            }
            record->setPathState(m_successPathState);
            record->setPathError({});
        }
        controller->enqueuePathChangedNotification(m_localPath, StateChangedPathsKey);
        KELVORA_LOG(Logger::LevelInfo, QStringLiteral("Finishing %1").arg(description()));
    }
    m_syncController->saveStateSoon();
}
