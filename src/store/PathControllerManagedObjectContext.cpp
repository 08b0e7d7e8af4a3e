#include "store/PathControllerManagedObjectContext.h"

#include "platform/DamagedFile.h"
#include "shell/support/Logger.h"
#include "store/PathController.h"
#include "store/ShadowMetadata.h"

#include <QHash>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

constexpr qint64 NanosecondsPerSecond = 1000000000;

qint64 nanosecondsOf(const SyncFiles::FileTime &time) {
    return time.seconds * NanosecondsPerSecond + time.nanoseconds;
}

SyncFiles::FileTime fileTimeOf(qint64 nanoseconds) {
    qint64 seconds = nanoseconds / NanosecondsPerSecond;
    qint64 rest = nanoseconds % NanosecondsPerSecond;
    if (rest < 0) {
        --seconds;
        rest += NanosecondsPerSecond;
    }
    return {seconds, long(rest)};
}

std::optional<SyncFiles::FileStamp> stampOf(const ShadowMetadataRow &row) {
    if (!row.localModified || !row.localChanged || !row.localSize || !row.localInode) {
        return std::nullopt;
    }
    return SyncFiles::FileStamp{fileTimeOf(*row.localModified), fileTimeOf(*row.localChanged),
                                *row.localSize, quint64(*row.localInode)};
}

} // namespace

PathControllerManagedObjectContext::PathControllerManagedObjectContext(
    PathController *pathController)
    : m_pathController(pathController) {}

PathControllerManagedObjectContext::~PathControllerManagedObjectContext() = default;

bool PathControllerManagedObjectContext::open(const QString &path, platform::Error *error) {
    close();
    m_openError = {};
    QList<ShadowMetadataRow> rows;
    QList<PendingDownloadRow> pending;
    if (!m_database.open(path, &m_openError) || !m_database.loadRows(&rows, &m_openError) ||
        !m_database.loadPendingDownloads(&pending, &m_openError) ||
        !m_database.loadLocalRoot(&m_localRoot, &m_openError)) {
        m_database.close();
        m_localRoot.reset();
        platform::Error::assign(error, m_openError);
        return false;
    }
    adoptLoadedRows(rows);
    for (const PendingDownloadRow &row : std::as_const(pending)) {
        m_pendingDownloads.insert(row.localPath, row);
    }
    return true;
}

void PathControllerManagedObjectContext::adoptLoadedRows(const QList<ShadowMetadataRow> &rows) {
    // Rows come in id order, but a parent may have a higher id than its child after moves of
    // older stores; link in a second pass. Rows without a reachable root are not adopted.
    QHash<qint64, ShadowMetadata *> byId;
    QHash<qint64, qint64> parentOf;
    for (const ShadowMetadataRow &row : rows) {
        auto record = std::unique_ptr<ShadowMetadata>(new ShadowMetadata(this, row.normalizedName));
        record->m_rowId = row.id;
        record->m_lastSyncName = row.lastSyncName;
        if (row.lastSyncDate) {
            record->m_lastSyncDate = QDateTime::fromSecsSinceEpoch(*row.lastSyncDate, Qt::UTC);
        }
        record->m_lastSyncID = row.lastSyncID;
        record->m_lastSyncHash = row.lastSyncHash;
        record->m_lastSyncIsDirectory = row.lastSyncIsDirectory;
        if (row.clientMTime) {
            record->m_clientMTime = QDateTime::fromSecsSinceEpoch(*row.clientMTime, Qt::UTC);
        }
        record->m_lastSyncText = row.lastSyncText;
        record->m_localStamp = stampOf(row);
        record->m_pathState =
            row.temporaryPlaceholder ? PathStateTemporaryPlaceholder : PathStateUnknown;
        byId.insert(row.id, record.get());
        parentOf.insert(row.id, row.parentId);
        m_records.push_back(std::move(record));
    }
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
        ShadowMetadata *parent = byId.value(parentOf.value(it.key()));
        if (parent != nullptr) {
            it.value()->m_parent = parent;
            parent->m_children.append(it.value());
        }
    }
    // Keep only records that hang from a root record named "/"; anything else cannot be reached
    // by a path and would only shadow a real one.
    std::vector<std::unique_ptr<ShadowMetadata>> reachable;
    QSet<const ShadowMetadata *> keep;
    for (const auto &record : m_records) {
        // A damaged file may link records in a circle; no real chain is longer than the table.
        const ShadowMetadata *top = record.get();
        size_t steps = 0;
        while (top->m_parent != nullptr && !keep.contains(top) && steps++ < m_records.size()) {
            top = top->m_parent;
        }
        if (keep.contains(top) || (top->m_parent == nullptr && top->m_normalizedName == u"/")) {
            keep.insert(record.get());
        }
    }
    for (auto &record : m_records) {
        if (keep.contains(record.get())) {
            reachable.push_back(std::move(record));
        }
    }
    m_records = std::move(reachable);
}

void PathControllerManagedObjectContext::close() {
    ++m_epoch;
    m_database.close();
    m_changedRecords.clear();
    m_deletedRowIds.clear();
    m_records.clear();
    m_pendingDownloads.clear();
    m_changedPendingDownloads.clear();
    m_localRoot.reset();
}

bool PathControllerManagedObjectContext::setLocalRoot(const FolderIdentity &identity,
                                                      platform::Error *error) {
    m_localRoot = identity;
    return m_database.writeLocalRoot(identity, error);
}

void PathControllerManagedObjectContext::setPendingDownload(const PendingDownloadRow &row) {
    m_pendingDownloads.insert(row.localPath, row);
    m_changedPendingDownloads.insert(row.localPath);
    ++m_pendingGenerations[row.localPath];
}

void PathControllerManagedObjectContext::removePendingDownload(const QString &localPath) {
    if (m_pendingDownloads.remove(localPath) > 0 || m_changedPendingDownloads.contains(localPath)) {
        m_changedPendingDownloads.insert(localPath);
        ++m_pendingGenerations[localPath];
    }
}

QList<ShadowMetadata *> PathControllerManagedObjectContext::records() const {
    QList<ShadowMetadata *> live;
    for (const auto &record : m_records) {
        if (!record->m_deleted) {
            live.append(record.get());
        }
    }
    return live;
}

ShadowMetadata *PathControllerManagedObjectContext::insertRecord(const QString &normalizedName) {
    auto record = std::unique_ptr<ShadowMetadata>(new ShadowMetadata(this, normalizedName));
    ShadowMetadata *inserted = record.get();
    m_records.push_back(std::move(record));
    ++inserted->m_changes;
    m_changedRecords.insert(inserted);
    return inserted;
}

void PathControllerManagedObjectContext::deleteRecord(ShadowMetadata *record) {
    if (record == nullptr || record->m_deleted) {
        return;
    }
    markDeleted(record);
    if (record->m_parent != nullptr) {
        record->m_parent->m_children.removeOne(record);
    }
}

void PathControllerManagedObjectContext::markDeleted(ShadowMetadata *record) {
    for (ShadowMetadata *child : std::as_const(record->m_children)) {
        markDeleted(child);
    }
    record->m_deleted = true;
    m_changedRecords.remove(record);
    if (record->m_rowId != 0) {
        m_deletedRowIds.append(record->m_rowId);
    }
}

bool PathControllerManagedObjectContext::hasChanges() const {
    return !m_changedRecords.isEmpty() || !m_deletedRowIds.isEmpty() ||
           !m_changedPendingDownloads.isEmpty();
}

void PathControllerManagedObjectContext::recordChanged(ShadowMetadata *record) {
    ++record->m_changes;
    m_changedRecords.insert(record);
}

void PathControllerManagedObjectContext::pathStateChanged(ShadowMetadata *record) {
    if (m_pathController != nullptr) {
        m_pathController->shadowMetadataPathStateChanged(record);
    }
}

int PathControllerManagedObjectContext::depth(const ShadowMetadata *record) {
    int levels = 0;
    for (const ShadowMetadata *up = record->m_parent; up != nullptr; up = up->m_parent) {
        ++levels;
    }
    return levels;
}

ShadowMetadataRow PathControllerManagedObjectContext::rowForRecord(const ShadowMetadata *record,
                                                                   qint64 parentId) {
    ShadowMetadataRow row;
    row.id = record->m_rowId;
    row.parentId = parentId;
    row.normalizedName = record->m_normalizedName;
    row.lastSyncName = record->m_lastSyncName;
    if (record->m_lastSyncDate.isValid()) {
        row.lastSyncDate = record->m_lastSyncDate.toSecsSinceEpoch();
    }
    row.lastSyncID = record->m_lastSyncID;
    row.lastSyncHash = record->m_lastSyncHash;
    row.lastSyncIsDirectory = record->m_lastSyncIsDirectory;
    if (record->m_clientMTime.isValid()) {
        row.clientMTime = record->m_clientMTime.toSecsSinceEpoch();
    }
    row.lastSyncText = record->m_lastSyncText;
    row.temporaryPlaceholder = record->m_pathState == PathStateTemporaryPlaceholder;
    if (const std::optional<SyncFiles::FileStamp> &stamp = record->m_localStamp) {
        row.localModified = nanosecondsOf(stamp->modified);
        row.localChanged = nanosecondsOf(stamp->changed);
        row.localSize = stamp->size;
        row.localInode = qint64(stamp->inode);
    }
    return row;
}

bool PathControllerManagedObjectContext::writeChanges(
    QList<QPair<ShadowMetadata *, qint64>> *insertedIds, platform::Error *error) {
    for (qint64 rowId : std::as_const(m_deletedRowIds)) {
        if (!m_database.deleteRow(rowId, error)) {
            return false;
        }
    }
    QList<ShadowMetadata *> changed(m_changedRecords.cbegin(), m_changedRecords.cend());
    std::sort(changed.begin(), changed.end(),
              [](const ShadowMetadata *a, const ShadowMetadata *b) { return depth(a) < depth(b); });
    QHash<const ShadowMetadata *, qint64> newIds;
    for (ShadowMetadata *record : std::as_const(changed)) {
        qint64 parentId = 0;
        if (record->m_parent != nullptr) {
            parentId = record->m_parent->m_rowId != 0 ? record->m_parent->m_rowId
                                                      : newIds.value(record->m_parent);
        }
        const ShadowMetadataRow row = rowForRecord(record, parentId);
        if (record->m_rowId != 0) {
            if (!m_database.updateRow(row, error)) {
                return false;
            }
            continue;
        }
        const qint64 id = m_database.insertRow(row, error);
        if (id == 0) {
            return false;
        }
        newIds.insert(record, id);
        insertedIds->append({record, id});
    }
    for (const QString &localPath : std::as_const(m_changedPendingDownloads)) {
        const auto pending = m_pendingDownloads.constFind(localPath);
        if (pending != m_pendingDownloads.cend()
                ? !m_database.writePendingDownload(*pending, error)
                : !m_database.deletePendingDownload(localPath, error)) {
            return false;
        }
    }
    return true;
}

bool PathControllerManagedObjectContext::save(platform::Error *error) {
    if (!m_database.isOpen()) {
        platform::Error::assign(
            error, m_openError ? m_openError
                               : platform::Error(QStringLiteral("ShadowStoreErrorDomain"), 14,
                                                 QStringLiteral("The shadow store is not open.")));
        return false;
    }
    if (!hasChanges()) {
        return true;
    }
    QList<QPair<ShadowMetadata *, qint64>> insertedIds;
    platform::Error failure;
    if (!m_database.beginTransaction(&failure) || !writeChanges(&insertedIds, &failure) ||
        !m_database.commitTransaction(&failure)) {
        m_database.rollbackTransaction();
        if (ShadowMetadataDatabase::isDamage(failure)) {
            return rewriteInNewFile(failure, error);
        }
        platform::Error::assign(error, failure);
        return false;
    }
    for (const auto &[record, id] : std::as_const(insertedIds)) {
        record->m_rowId = id;
    }
    m_changedRecords.clear();
    m_deletedRowIds.clear();
    m_changedPendingDownloads.clear();
    return true;
}

bool PathControllerManagedObjectContext::rewriteInNewFile(const platform::Error &damage,
                                                          platform::Error *error) {
    // Every record is in memory: the file that went bad is set aside and a new one gets them all
    // (once: a new file that fails as well is reported).
    if (m_rewritingFile) {
        platform::Error::assign(error, damage);
        return false;
    }
    const QScopedValueRollback<bool> rewriting(m_rewritingFile, true);
    const QString path = m_database.path();
    m_database.close();
    ++m_epoch; // a save prepared before names rows of the file set aside
    platform::Error failure;
    const QString aside =
        platform::DamagedFile::setAside(path, ShadowMetadataDatabase::sideSuffixes(), &failure);
    if (aside.isNull() || !m_database.open(path, &failure)) {
        KELVORA_LOG(
            Logger::LevelError,
            QStringLiteral("The shadow store went bad and could not be written anew: %1 (%2)")
                .arg(damage.description(), failure.description()));
        platform::Error::assign(error, failure);
        return false;
    }
    KELVORA_LOG(Logger::LevelWarn,
                QStringLiteral("The shadow store went bad (%1); it was kept as %2 and its records "
                               "written anew")
                    .arg(damage.description(), aside));
    m_deletedRowIds.clear();
    for (const auto &record : m_records) {
        record->m_rowId = 0;
        if (!record->m_deleted) {
            m_changedRecords.insert(record.get());
        }
    }
    for (auto it = m_pendingDownloads.cbegin(); it != m_pendingDownloads.cend(); ++it) {
        m_changedPendingDownloads.insert(it.key());
    }
    if (m_localRoot && !m_database.writeLocalRoot(*m_localRoot, error)) {
        return false;
    }
    return save(error);
}

PreparedShadowSave PathControllerManagedObjectContext::prepareSave() const {
    PreparedShadowSave prepared;
    prepared.epoch = m_epoch;
    prepared.deletedRowIds = m_deletedRowIds;
    QList<ShadowMetadata *> changed(m_changedRecords.cbegin(), m_changedRecords.cend());
    std::sort(changed.begin(), changed.end(),
              [](const ShadowMetadata *a, const ShadowMetadata *b) { return depth(a) < depth(b); });
    for (ShadowMetadata *record : std::as_const(changed)) {
        prepared.changes.append({record, record->m_changes, rowForRecord(record, 0)});
    }
    for (const QString &localPath : std::as_const(m_changedPendingDownloads)) {
        prepared.pendingGenerations.insert(localPath, m_pendingGenerations.value(localPath));
        if (const auto row = m_pendingDownloads.constFind(localPath);
            row != m_pendingDownloads.cend()) {
            prepared.pendingDownloads.insert(localPath, *row);
        }
    }
    return prepared;
}

bool PathControllerManagedObjectContext::commit(const PreparedShadowSave &prepared,
                                                platform::Error *error) {
    // The file was closed (the store reset) since: the values belong to records that are gone.
    if (prepared.epoch != m_epoch || !m_database.isOpen()) {
        return false;
    }
    if (prepared.isEmpty()) {
        return true;
    }
    QHash<const ShadowMetadata *, qint64> newIds;
    const auto write = [&]() {
        for (qint64 rowId : prepared.deletedRowIds) {
            if (!m_database.deleteRow(rowId, error)) {
                return false;
            }
        }
        for (const PreparedShadowSave::Change &change : prepared.changes) {
            const ShadowMetadata *record = change.record;
            // Deleted since: its row goes with the next save, or never was.
            if (record->m_deleted) {
                continue;
            }
            ShadowMetadataRow row = change.row;
            if (const ShadowMetadata *parent = record->m_parent) {
                row.parentId = parent->m_rowId != 0 ? parent->m_rowId : newIds.value(parent);
            }
            if (record->m_rowId != 0) {
                row.id = record->m_rowId;
                if (!m_database.updateRow(row, error)) {
                    return false;
                }
                continue;
            }
            const qint64 id = m_database.insertRow(row, error);
            if (id == 0) {
                return false;
            }
            newIds.insert(record, id);
        }
        for (auto it = prepared.pendingGenerations.cbegin();
             it != prepared.pendingGenerations.cend(); ++it) {
            const auto row = prepared.pendingDownloads.constFind(it.key());
            if (row != prepared.pendingDownloads.cend()
                    ? !m_database.writePendingDownload(*row, error)
                    : !m_database.deletePendingDownload(it.key(), error)) {
                return false;
            }
        }
        return true;
    };
    if (!m_database.beginTransaction(error)) {
        return false;
    }
    if (!write() || !m_database.commitTransaction(error)) {
        m_database.rollbackTransaction();
        return false;
    }
    for (auto it = newIds.cbegin(); it != newIds.cend(); ++it) {
        const_cast<ShadowMetadata *>(it.key())->m_rowId = it.value();
    }
    // What has not changed again since is saved.
    for (const PreparedShadowSave::Change &change : prepared.changes) {
        if (change.record->m_changes == change.changes) {
            m_changedRecords.remove(change.record);
        }
    }
    for (qint64 rowId : prepared.deletedRowIds) {
        m_deletedRowIds.removeOne(rowId);
    }
    for (auto it = prepared.pendingGenerations.cbegin(); it != prepared.pendingGenerations.cend();
         ++it) {
        if (m_pendingGenerations.value(it.key()) == it.value()) {
            m_changedPendingDownloads.remove(it.key());
        }
    }
    return true;
}
