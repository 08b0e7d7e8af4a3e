#pragma once

#include "platform/Error.h"
#include "store/ShadowMetadataDatabase.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class PathController;
class ShadowMetadata;

// The values of a shadow store's changes taken at one moment, to be written later.
struct PreparedShadowSave {
    struct Change {
        ShadowMetadata *record = nullptr;
        quint64 changes = 0;
        ShadowMetadataRow row; // the parent's id is taken when written
    };
    quint64 epoch = 0;
    QList<qint64> deletedRowIds;
    QList<Change> changes; // parents before children
    QHash<QString, quint64> pendingGenerations;
    QHash<QString, PendingDownloadRow> pendingDownloads; // the others are deleted
    bool isEmpty() const {
        return deletedRowIds.isEmpty() && changes.isEmpty() && pendingGenerations.isEmpty();
    }
};

// The records of the shadow store in memory and their way to and from the file: open() loads
// every stored record; save() writes every change since the last successful save in one
// transaction. A failed save changes nothing in the file and keeps the changes for the next.
class PathControllerManagedObjectContext {
public:
    explicit PathControllerManagedObjectContext(PathController *pathController);
    ~PathControllerManagedObjectContext();

    PathControllerManagedObjectContext(const PathControllerManagedObjectContext &) = delete;
    PathControllerManagedObjectContext &
    operator=(const PathControllerManagedObjectContext &) = delete;

    PathController *pathController() const { return m_pathController; }

    // Opens the store file and loads its records. On failure the context has no records, keeps
    // the error (openError()), and every save fails: the file is never taken for an empty store.
    bool open(const QString &path, platform::Error *error = nullptr);
    bool isOpen() const { return m_database.isOpen(); }
    const platform::Error &openError() const { return m_openError; }
    // Closes the file and lets every record go.
    void close();

    // The live (not deleted) records.
    QList<ShadowMetadata *> records() const;
    ShadowMetadata *insertRecord(const QString &normalizedName);
    // Marks the record and every record below it deleted; the rows go at the next save.
    void deleteRecord(ShadowMetadata *record);

    // Downloads about to take their place (see PendingDownloadRow); written with the next save.
    const QHash<QString, PendingDownloadRow> &pendingDownloads() const {
        return m_pendingDownloads;
    }
    void setPendingDownload(const PendingDownloadRow &row);
    void removePendingDownload(const QString &localPath);

    // The folder the records were made in: none until it is first set. Written at once.
    const std::optional<FolderIdentity> &localRoot() const { return m_localRoot; }
    bool setLocalRoot(const FolderIdentity &identity, platform::Error *error = nullptr);

    bool hasChanges() const;
    // Writes the changes. A file that turns out damaged as it is written is set aside and every
    // record written into a new one.
    bool save(platform::Error *error = nullptr);

    // A save in two steps, for a caller that flushes the disk in between without holding the
    // event loop: prepareSave() takes the values of every change as they are now, commit()
    // writes those values in one transaction. What changed after prepareSave() waits for the
    // next save, so the file never holds a value newer than the flush.
    PreparedShadowSave prepareSave() const;
    bool commit(const PreparedShadowSave &prepared, platform::Error *error = nullptr);

    // Called by the records.
    void recordChanged(ShadowMetadata *record);
    void pathStateChanged(ShadowMetadata *record);

private:
    void markDeleted(ShadowMetadata *record);
    bool rewriteInNewFile(const platform::Error &damage, platform::Error *error);
    bool writeChanges(QList<QPair<ShadowMetadata *, qint64>> *insertedIds, platform::Error *error);
    void adoptLoadedRows(const QList<ShadowMetadataRow> &rows);
    static ShadowMetadataRow rowForRecord(const ShadowMetadata *record, qint64 parentId);
    static int depth(const ShadowMetadata *record);

    PathController *m_pathController;
    ShadowMetadataDatabase m_database;
    platform::Error m_openError;
    std::vector<std::unique_ptr<ShadowMetadata>> m_records; // live and deleted
    QSet<ShadowMetadata *> m_changedRecords;
    QList<qint64> m_deletedRowIds;
    QHash<QString, PendingDownloadRow> m_pendingDownloads;
    QSet<QString> m_changedPendingDownloads;
    std::optional<FolderIdentity> m_localRoot;
    bool m_rewritingFile = false;
    // Counts the changes of each pending download, and the times the file was closed.
    QHash<QString, quint64> m_pendingGenerations;
    quint64 m_epoch = 0;
};
