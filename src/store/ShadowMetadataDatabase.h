#pragma once

#include "platform/Error.h"
#include "store/FolderIdentity.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// One stored shadow record as it lies in the table. Dates are whole seconds since the epoch (UTC);
// a missing value is std::nullopt or a null QString, so a never-synced text (NULL) stays apart
// from a synced empty one ("").
struct ShadowMetadataRow {
    qint64 id = 0;
    qint64 parentId = 0; // 0: the root record
    QString normalizedName;
    QString lastSyncName;
    std::optional<qint64> lastSyncDate;
    QString lastSyncID;
    QString lastSyncHash;
    bool lastSyncIsDirectory = false;
    std::optional<qint64> clientMTime;
    QString lastSyncText;
    bool temporaryPlaceholder = false;
    // The local file's stamp (see ShadowMetadata::localStamp()): times in nanoseconds since the
    // epoch; all four or none.
    std::optional<qint64> localModified;
    std::optional<qint64> localChanged;
    std::optional<qint64> localSize;
    std::optional<qint64> localInode;
};

// A download that is about to take its file's place: the record values it brings, kept in the
// store before the file is moved, so that a run killed in between can tell at its next start
// whether the move happened (the temporary file is gone, or holds another file than the download:
// the file that stood in its place) and finish the record, or not (the temporary file is still
// the download) and leave the record as it was.
struct PendingDownloadRow {
    QString localPath; // the key
    QString temporaryPath;
    QString lastSyncName;
    std::optional<qint64> lastSyncDate;
    QString lastSyncHash;
    std::optional<qint64> clientMTime;
    QString lastSyncText;
    std::optional<qint64> temporaryInode; // the download's; none in a row of an earlier version
};

// The SQLite file of the shadow store, through the C library. Every statement is prepared with
// bound parameters.
class ShadowMetadataDatabase {
public:
    ShadowMetadataDatabase() = default;
    ~ShadowMetadataDatabase();

    ShadowMetadataDatabase(const ShadowMetadataDatabase &) = delete;
    ShadowMetadataDatabase &operator=(const ShadowMetadataDatabase &) = delete;

    // Opens (creating when missing) the store at path and makes sure its tables exist, bringing
    // a store of an older version up to date. A file that is not a store of ours, or one written
    // by a newer version, is refused and left untouched.
    bool open(const QString &path, platform::Error *error = nullptr);
    // Whether error says the file is damaged (cut off, overwritten, malformed, not laid out as a
    // store of ours), rather than out of reach for now (locked, no room, no permission) or
    // written by a newer version.
    static bool isDamage(const platform::Error &error);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    const QString &path() const { return m_path; }

    bool loadRows(QList<ShadowMetadataRow> *rows, platform::Error *error = nullptr);
    bool loadPendingDownloads(QList<PendingDownloadRow> *rows, platform::Error *error = nullptr);
    bool writePendingDownload(const PendingDownloadRow &row, platform::Error *error = nullptr);
    bool deletePendingDownload(const QString &localPath, platform::Error *error = nullptr);
    // The folder the records were made in (none before the first sync); written at once.
    bool loadLocalRoot(std::optional<FolderIdentity> *identity, platform::Error *error = nullptr);
    bool writeLocalRoot(const FolderIdentity &identity, platform::Error *error = nullptr);

    bool beginTransaction(platform::Error *error = nullptr);
    bool commitTransaction(platform::Error *error = nullptr);
    void rollbackTransaction();

    // Inserts row (its id is ignored) and returns the new id, or 0 on failure.
    qint64 insertRow(const ShadowMetadataRow &row, platform::Error *error = nullptr);
    bool updateRow(const ShadowMetadataRow &row, platform::Error *error = nullptr);
    // Deletes the row and, through the parent key, every row below it.
    bool deleteRow(qint64 id, platform::Error *error = nullptr);

    // The files SQLite keeps beside the store: its path plus each of these.
    static QStringList sideSuffixes();

    // Removes the store file and its side files (journal, WAL, shared memory). Missing files are
    // fine; the first file that stays is reported.
    static bool removeFiles(const QString &path, platform::Error *error = nullptr);

private:
    bool execute(const char *sql, platform::Error *error);
    bool prepare(const char *sql, sqlite3_stmt **statement, platform::Error *error);
    // Steps through the rows of a query, handing each to readRow.
    bool selectRows(const char *sql, const std::function<void(sqlite3_stmt *)> &readRow,
                    platform::Error *error);
    // Steps a statement that returns no rows (a write) to its end.
    bool runToEnd(sqlite3_stmt *statement, platform::Error *error);
    void bindRow(sqlite3_stmt *statement, const ShadowMetadataRow &row);
    bool createSchema(platform::Error *error);
    bool createTables(platform::Error *error);
    bool addStampColumns(platform::Error *error);
    // Whether the table has the columns; a damage error (SQLITE_NOTADB) when it lacks one.
    bool hasColumns(const char *table, const QStringList &columns, platform::Error *error);
    bool createPendingDownloadTable(platform::Error *error);
    bool createLocalRootTable(platform::Error *error);
    platform::Error lastError(const QString &what) const;

    sqlite3 *m_db = nullptr;
    QString m_path;
};
