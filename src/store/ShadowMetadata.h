#pragma once

#include "platform/Error.h"
#include "store/PathState.h"
#include "store/SyncFiles.h"

#include <QDateTime>
#include <QList>
#include <QString>

class PathController;
class PathControllerManagedObjectContext;

// The last-synced state of one path, as kept in the shadow store: what the path looked like at
// its last successful sync. The stored attributes reach the file at the next save of the context;
// the path state and error live in memory only, except that a temporary placeholder is kept with
// the record so that an empty placeholder is never taken for a local edit after a relaunch.
//
// Records are owned by their context. A deleted record stays valid (isDeleted() is true) until
// the context is closed, so an operation holding one can still ask.
class ShadowMetadata {
public:
    // Inserts a new record with the given name (its key within its parent) in the context.
    static ShadowMetadata *
    shadowMetadataWithNormalizedName(const QString &normalizedName,
                                     PathControllerManagedObjectContext *context);

    ShadowMetadata(const ShadowMetadata &) = delete;
    ShadowMetadata &operator=(const ShadowMetadata &) = delete;
    ~ShadowMetadata();

    const QString &normalizedName() const { return m_normalizedName; }
    ShadowMetadata *parent() const { return m_parent; }
    const QList<ShadowMetadata *> &children() const { return m_children; }
    // Makes child one of this record's children; a child keeps its first parent.
    void addChild(ShadowMetadata *child);

    // The parent's normalized path joined with normalizedName(); "/" for the root record.
    QString normalizedPath() const;

    const QString &lastSyncName() const { return m_lastSyncName; }
    void setLastSyncName(const QString &name);
    // Dates are kept in whole seconds (UTC), the precision of the server's dates; a date once
    // set cannot be cleared.
    const QDateTime &lastSyncDate() const { return m_lastSyncDate; }
    void setLastSyncDate(const QDateTime &date);
    const QString &lastSyncID() const { return m_lastSyncID; }
    void setLastSyncID(const QString &identifier);
    const QString &lastSyncHash() const { return m_lastSyncHash; }
    void setLastSyncHash(const QString &hash);
    bool lastSyncIsDirectory() const { return m_lastSyncIsDirectory; }
    void setLastSyncIsDirectory(bool directory);
    const QDateTime &clientMTime() const { return m_clientMTime; }
    void setClientMTime(const QDateTime &date);
    // The text as last synced; a null string when no text was ever synced, "" for a synced empty
    // file.
    const QString &lastSyncText() const { return m_lastSyncText; }
    void setLastSyncText(const QString &text);

    // The local file's stamp when it was known to hold the last-synced version (its content hash
    // is lastSyncHash()): a file with this stamp is unchanged without being read; any other
    // stamp makes it a candidate whose content decides. Nothing: the file must be read.
    const std::optional<SyncFiles::FileStamp> &localStamp() const { return m_localStamp; }
    void setLocalStamp(const std::optional<SyncFiles::FileStamp> &stamp);

    // The local file's time when the server last refused its upload for good (in memory
    // only): that version is not sent again.
    const std::optional<SyncFiles::FileTime> &refusedUpload() const { return m_refusedUpload; }
    void setRefusedUpload(const std::optional<SyncFiles::FileTime> &time) {
        m_refusedUpload = time;
    }

    PathState pathState() const { return m_pathState; }
    // Keeps a different value and tells the controller in every case.
    void setPathState(PathState state);
    const platform::Error &pathError() const { return m_pathError; }
    void setPathError(const platform::Error &error) { m_pathError = error; }

    PathController *pathController() const;
    PathControllerManagedObjectContext *managedObjectContext() const { return m_context; }
    bool isDeleted() const { return m_deleted; }

    // Dates as stored: whole seconds since the epoch in UTC.
    static QDateTime wholeSeconds(const QDateTime &date);

private:
    friend class PathControllerManagedObjectContext;

    ShadowMetadata(PathControllerManagedObjectContext *context, const QString &normalizedName);
    void markChanged();

    PathControllerManagedObjectContext *m_context;
    QString m_normalizedName;
    ShadowMetadata *m_parent = nullptr;
    QList<ShadowMetadata *> m_children;
    mutable QString m_normalizedPath;

    QString m_lastSyncName;
    QDateTime m_lastSyncDate;
    QString m_lastSyncID;
    QString m_lastSyncHash;
    bool m_lastSyncIsDirectory = false;
    QDateTime m_clientMTime;
    QString m_lastSyncText;
    std::optional<SyncFiles::FileStamp> m_localStamp;

    PathState m_pathState = PathStateUnknown;
    platform::Error m_pathError;
    std::optional<SyncFiles::FileTime> m_refusedUpload;

    qint64 m_rowId = 0;    // 0 until the record has been saved
    quint64 m_changes = 0; // counts the changes, so that a save taken earlier can tell
    bool m_deleted = false;
};
