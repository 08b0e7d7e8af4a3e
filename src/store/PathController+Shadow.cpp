#include "store/PathController.h"

#include "platform/DamagedFile.h"
#include "platform/Sandbox.h"
#include "shell/support/Logger.h"
#include "shell/support/StringAdditions.h"
#include "store/FolderIdentity.h"
#include "store/PathControllerManagedObjectContext.h"
#include "store/ShadowMetadata.h"
#include "store/ShadowMetadataDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

QString composed(const QString &path) {
    return path.normalized(QString::NormalizationForm_C);
}

bool sameEntry(const QString &a, const QString &b) {
    struct stat first {};
    struct stat second {};
    return ::lstat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::lstat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

bool PathController::initManagedObjectContext(platform::Error *error) {
    m_shadowMetadataCache.clear();
    m_context = std::make_unique<PathControllerManagedObjectContext>(this);
    m_storeError = {};
    QDir().mkpath(QFileInfo(m_persistentStorePath).path());
    if (!m_context->open(m_persistentStorePath, &m_storeError) &&
        !(ShadowMetadataDatabase::isDamage(m_storeError) && rebuildDamagedShadowStore())) {
        KELVORA_LOG(
            Logger::LevelError,
            QStringLiteral("Failed to open the shadow store: %1").arg(m_storeError.description()));
        platform::Error::assign(error, m_storeError);
        return false;
    }
    for (ShadowMetadata *record : m_context->records()) {
        const QString key = record->normalizedPath();
        if (m_shadowMetadataCache.contains(key)) {
            KELVORA_LOG(Logger::LevelWarn,
                        QStringLiteral("Two shadow records for %1; keeping the first").arg(key));
            continue;
        }
        m_shadowMetadataCache.insert(key, record);
    }
    return true;
}

bool PathController::isShadowStoreOpen() const {
    return m_context && m_context->isOpen();
}

bool PathController::rebuildDamagedShadowStore() {
    const platform::Error damage = m_storeError;
    platform::Error failure;
    const QString aside = platform::DamagedFile::setAside(
        m_persistentStorePath, ShadowMetadataDatabase::sideSuffixes(), &failure);
    if (aside.isNull() || !m_context->open(m_persistentStorePath, &failure)) {
        KELVORA_LOG(Logger::LevelError,
                    QStringLiteral("The damaged shadow store could not be rebuilt: %1 (%2)")
                        .arg(damage.description(), failure.description()));
        return false;
    }
    KELVORA_LOG(Logger::LevelWarn,
                QStringLiteral("The shadow store was damaged (%1); it was kept as %2 and an "
                               "empty one started")
                    .arg(damage.description(), aside));
    m_storeError = {};
    m_shadowStoreRebuild = ShadowStoreRebuild{aside, damage};
    return true;
}

ShadowMetadata *PathController::shadowMetadataForLocalPath(const QString &localPath,
                                                           bool createNewLocalIfNeeded) {
    const QString key = localPathToNormalized(localPath);
    if (key.isNull()) {
        return nullptr;
    }
    if (ShadowMetadata *cached = m_shadowMetadataCache.value(key)) {
        return cached;
    }
    if (!createNewLocalIfNeeded || !m_context) {
        return nullptr;
    }
    const QString name = key == u"/" ? key : key.section(QLatin1Char('/'), -1);
    ShadowMetadata *record =
        ShadowMetadata::shadowMetadataWithNormalizedName(name, m_context.get());
    if (key != u"/") {
        const QString parentPath = QFileInfo(QDir::cleanPath(composed(localPath))).path();
        ShadowMetadata *parent = shadowMetadataForLocalPath(parentPath, true);
        parent->addChild(record);
    }
    m_shadowMetadataCache.insert(key, record);
    return record;
}

ShadowMetadata *PathController::ownedShadowMetadata(const QString &localPath) const {
    const QString key = localPathToNormalized(localPath);
    ShadowMetadata *record = key.isNull() ? nullptr : m_shadowMetadataCache.value(key);
    return record != nullptr && ownsShadowMetadata(localPath, record) ? record : nullptr;
}

bool PathController::ownsShadowMetadata(const QString &localPath,
                                        const ShadowMetadata *record) const {
    const QFileInfo info(QDir::cleanPath(localPath));
    const QString name = composed(info.fileName());
    const QString syncedName = composed(record->lastSyncName());
    if (syncedName.isEmpty() || syncedName == name || isLocalRoot(localPath)) {
        return true;
    }
    // Another entry of the folder carries the synced name exactly: the record is that entry's.
    const QString twin = info.path() + QLatin1Char('/') + record->lastSyncName();
    const QFileInfo twinInfo(twin);
    if (!twinInfo.exists() && !twinInfo.isSymLink()) {
        return true;
    }
    return sameEntry(twin, info.filePath());
}

void PathController::uncacheShadowMetadata(ShadowMetadata *record) {
    if (record == nullptr) {
        return;
    }
    for (ShadowMetadata *child : record->children()) {
        uncacheShadowMetadata(child);
    }
    const QString key = record->normalizedPath();
    if (m_shadowMetadataCache.value(key) == record) {
        m_shadowMetadataCache.remove(key);
    }
}

void PathController::deleteShadowMetadataForLocalPath(const QString &localPath) {
    ShadowMetadata *record = shadowMetadataForLocalPath(localPath, false);
    if (record == nullptr) {
        return;
    }
    uncacheShadowMetadata(record);
    m_context->deleteRecord(record);
}

void PathController::moveShadowMetadata(const QString &fromPath, const QString &toPath) {
    ShadowMetadata *from = shadowMetadataForLocalPath(fromPath, false);
    if (from == nullptr || from->isDeleted() ||
        localPathToNormalized(fromPath) == localPathToNormalized(toPath)) {
        return;
    }
    deleteShadowMetadataForLocalPath(toPath);
    copyShadowMetadata(*from, toPath);
    deleteShadowMetadataForLocalPath(fromPath);
}

void PathController::copyShadowMetadata(const ShadowMetadata &from, const QString &toPath) {
    ShadowMetadata *to = shadowMetadataForLocalPath(toPath, true);
    if (to == nullptr) {
        return;
    }
    to->setLastSyncName(from.lastSyncName());
    if (from.lastSyncDate().isValid()) {
        to->setLastSyncDate(from.lastSyncDate());
    }
    if (!from.lastSyncID().isEmpty()) {
        to->setLastSyncID(from.lastSyncID());
    }
    to->setLastSyncHash(from.lastSyncHash());
    to->setLastSyncIsDirectory(from.lastSyncIsDirectory());
    to->setClientMTime(from.clientMTime());
    to->setLastSyncText(from.lastSyncText());
    to->setLocalStamp(from.localStamp());
    to->setRefusedUpload(from.refusedUpload());
    to->setPathError(from.pathError());
    to->setPathState(from.pathState());
    for (const ShadowMetadata *child : from.children()) {
        if (!child->isDeleted()) {
            copyShadowMetadata(*child, joinPathComponent(toPath, child->normalizedName()));
        }
    }
}

void PathController::setShadowMetadata(ShadowMetadata *record, const QString &normalizedPath) {
    if (record != nullptr && !normalizedPath.isEmpty()) {
        m_shadowMetadataCache.insert(normalizedPath, record);
    }
}

bool PathController::saveState(platform::Error *error) {
    platform::Error failure;
    if (m_context && m_context->save(&failure)) {
        return true;
    }
    if (!m_context) {
        failure = m_storeError;
    }
    KELVORA_LOG(
        Logger::LevelError,
        QStringLiteral("Failed to save managed object context %1").arg(failure.description()));
    platform::Error::assign(error, failure);
    return false;
}

std::shared_ptr<const PreparedShadowSave> PathController::prepareSave() const {
    if (!m_context || !m_context->hasChanges()) {
        return nullptr;
    }
    return std::make_shared<const PreparedShadowSave>(m_context->prepareSave());
}

bool PathController::commitSave(const PreparedShadowSave &prepared, platform::Error *error) {
    platform::Error failure;
    if (m_context && m_context->commit(prepared, &failure)) {
        return true;
    }
    if (failure) {
        KELVORA_LOG(
            Logger::LevelError,
            QStringLiteral("Failed to save managed object context %1").arg(failure.description()));
        platform::Error::assign(error, failure);
    }
    return false;
}

PathController::LocalRootState PathController::localRootState() {
    const std::optional<FolderIdentity> standing = FolderIdentity::ofFolderAt(m_localRoot);
    if (!standing) {
        return LocalRootState::Missing;
    }
    if (!m_context || !m_context->isOpen()) {
        // No records: nothing of them can be read wrongly.
        return LocalRootState::TheRecordedFolder;
    }
    const std::optional<FolderIdentity> &recorded = m_context->localRoot();
    if (recorded && standing->isFolder(*recorded)) {
        return LocalRootState::TheRecordedFolder;
    }
    if (recorded && recordsHoldASync()) {
        return LocalRootState::Replaced;
    }
    // Nothing synced yet: the folder standing is the one the sync starts from.
    recordLocalRoot(*standing, RecordedFolder::Replace);
    return LocalRootState::TheRecordedFolder;
}

bool PathController::recordsHoldASync() const {
    const QList<ShadowMetadata *> records = m_context->records();
    return std::any_of(records.cbegin(), records.cend(), [](const ShadowMetadata *record) {
        return record->lastSyncDate().isValid() || !record->lastSyncID().isEmpty();
    });
}

void PathController::recordLocalRoot(const FolderIdentity &standing, RecordedFolder recorded) {
    m_localRootMayBeMade = false;
    if (!m_context || !m_context->isOpen() ||
        (recorded == RecordedFolder::Keep && m_context->localRoot())) {
        return;
    }
    platform::Error failure;
    if (!m_context->setLocalRoot(standing, &failure)) {
        KELVORA_LOG(Logger::LevelWarn,
                    QStringLiteral("The Documents folder could not be recorded in the shadow "
                                   "store: %1")
                        .arg(failure.description()));
    }
}

bool PathController::mayMakeLocalRoot() const {
    if (m_context && m_context->isOpen() && m_context->localRoot()) {
        return false;
    }
    return m_localRootMayBeMade;
}

bool PathController::ensureLocalRoot(platform::Error *error) {
    if (!QFileInfo(m_localRoot).isDir()) {
        if (!mayMakeLocalRoot()) {
            platform::Error::assign(error,
                                    platform::Sandbox::documentsFolderMissingError(m_localRoot));
            return false;
        }
        if (!QDir().mkpath(m_localRoot) || !QFileInfo(m_localRoot).isDir()) {
            platform::Error::assign(
                error, platform::Error::posix(
                           EACCES, QCoreApplication::translate(
                                       "PathController", "The Documents folder “%1” could not "
                                                         "be made.")
                                       .arg(QDir::toNativeSeparators(m_localRoot))));
            return false;
        }
    }
    if (const std::optional<FolderIdentity> standing = FolderIdentity::ofFolderAt(m_localRoot)) {
        recordLocalRoot(*standing, RecordedFolder::Keep);
    }
    return true;
}

bool PathController::resetShadowStore(platform::Error *error) {
    m_pathActivities.clear();
    m_shadowMetadataCache.clear();
    if (m_context) {
        m_context->close();
    }
    if (!ShadowMetadataDatabase::removeFiles(m_persistentStorePath, &m_storeError)) {
        KELVORA_LOG(Logger::LevelError, QStringLiteral("Failed to remove the shadow store: %1")
                                            .arg(m_storeError.description()));
        platform::Error::assign(error, m_storeError);
        return false;
    }
    // Unlinked, the device starts again as before its first launch: a missing Documents folder
    // may be made until one is found.
    m_localRootMayBeMade = true;
    return initManagedObjectContext(error);
}

// Per-path state and activity -----------------------------------------------------------------

PathState PathController::stateForPath(const QString &localPath) const {
    const ShadowMetadata *record = ownedShadowMetadata(localPath);
    return record == nullptr ? PathStateLocal : record->pathState();
}

platform::Error PathController::errorForPath(const QString &localPath) const {
    const ShadowMetadata *record = ownedShadowMetadata(localPath);
    return record == nullptr ? platform::Error() : record->pathError();
}

PathActivity PathController::pathActivityForPath(const QString &localPath) {
    const QString key = localPathToNormalized(localPath);
    return key.isNull() ? PathActivityIdle : m_pathActivities.value(key, PathActivityIdle);
}

void PathController::setPathActivity(PathActivity activity, const QString &localPath) {
    const QString key = localPathToNormalized(localPath);
    if (key.isNull()) {
        return;
    }
    m_pathActivities.insert(key, activity);
    enqueuePathChangedNotification(localPath, ActivityChangedPathsKey);
}

void PathController::shadowMetadataPathStateChanged(ShadowMetadata *record) {
    Q_EMIT pathStateChanged(record->normalizedPath(), record->pathState());
}

QString PathController::serverPathForLocalPath(const QString &localPath) const {
    const QString tail = StringAdditions::pathTailBelowFolder(localPath, m_localRoot);
    if (tail.isNull()) {
        return localPathToServer(localPath);
    }
    QString server = m_serverRoot;
    QString walked = m_localRoot;
    for (const QString &component : tail.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        walked += QLatin1Char('/') + component;
        const ShadowMetadata *record = m_shadowMetadataCache.value(localPathToNormalized(walked));
        const bool serverNamed =
            record != nullptr && !record->isDeleted() && record->lastSyncIsDirectory() &&
            StringAdditions::isEqualToDropboxPath(record->lastSyncName(), component);
        server = joinPathComponent(server, serverNamed ? record->lastSyncName() : component);
    }
    return server;
}

void PathController::beginPendingDownload(const PendingDownloadRow &row) {
    if (!m_context) {
        return;
    }
    m_context->setPendingDownload(row);
}

void PathController::endPendingDownload(const QString &localPath) {
    if (m_context) {
        m_context->removePendingDownload(localPath);
    }
}

int PathController::resolvePendingDownloads() {
    if (!m_context) {
        return 0;
    }
    const QList<PendingDownloadRow> pending = m_context->pendingDownloads().values();
    for (const PendingDownloadRow &row : pending) {
        struct stat status {};
        const bool present =
            ::lstat(QFile::encodeName(row.temporaryPath).constData(), &status) == 0;
        if (present && (!row.temporaryInode || qint64(status.st_ino) == *row.temporaryInode)) {
            // Ended before the move (or with the move undone): the file and its record are as
            // they were.
            QFile::remove(row.temporaryPath);
        } else if (ShadowMetadata *record = shadowMetadataForLocalPath(row.localPath, true)) {
            record->setLastSyncName(row.lastSyncName);
            if (row.lastSyncDate) {
                record->setLastSyncDate(QDateTime::fromSecsSinceEpoch(*row.lastSyncDate, Qt::UTC));
            }
            record->setLastSyncHash(row.lastSyncHash);
            if (row.clientMTime) {
                record->setClientMTime(QDateTime::fromSecsSinceEpoch(*row.clientMTime, Qt::UTC));
            }
            record->setLastSyncText(row.lastSyncText);
            record->setLastSyncIsDirectory(false);
            // The file's stamp was not kept: the next pass reads it once. A file still under the
            // temporary name is the one that stood in the download's place: the start-up sweep
            // keeps what it holds.
            record->setLocalStamp(std::nullopt);
            record->setPathState(PathStateSynced);
        }
        m_context->removePendingDownload(row.localPath);
        KELVORA_LOG(Logger::LevelInfo,
                    QStringLiteral("Finished an interrupted download of %1").arg(row.localPath));
    }
    if (!pending.isEmpty()) {
        saveState();
    }
    return int(pending.size());
}
