#include "store/ShadowMetadataDatabase.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

const QString ShadowStoreErrorDomain = QStringLiteral("ShadowStoreErrorDomain");
constexpr int SchemaVersion = 5;
constexpr int BusyTimeoutMilliseconds = 1000;
// Every SQLite database begins with a header of this size; a shorter file was cut off.
constexpr qint64 HeaderSize = 100;

// Column order shared by the insert and update statements (the update adds the id last).
constexpr const char *InsertSql =
    "INSERT INTO ShadowMetadata (parent, normalizedName, lastSyncName, lastSyncDate, lastSyncID, "
    "lastSyncHash, lastSyncIsDirectory, clientMTime, lastSyncText, temporaryPlaceholder, "
    "localModified, localChanged, localSize, localInode) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)";
constexpr const char *UpdateSql =
    "UPDATE ShadowMetadata SET parent = ?1, normalizedName = ?2, lastSyncName = ?3, "
    "lastSyncDate = ?4, lastSyncID = ?5, lastSyncHash = ?6, lastSyncIsDirectory = ?7, "
    "clientMTime = ?8, lastSyncText = ?9, temporaryPlaceholder = ?10, localModified = ?11, "
    "localChanged = ?12, localSize = ?13, localInode = ?14 WHERE id = ?15";
constexpr const char *SelectSql =
    "SELECT id, parent, normalizedName, lastSyncName, lastSyncDate, lastSyncID, lastSyncHash, "
    "lastSyncIsDirectory, clientMTime, lastSyncText, temporaryPlaceholder, localModified, "
    "localChanged, localSize, localInode FROM ShadowMetadata ORDER BY id";

// The columns of the first two versions, which every store of ours has.
const QStringList RecordColumns = {QStringLiteral("id"),
                                   QStringLiteral("parent"),
                                   QStringLiteral("normalizedName"),
                                   QStringLiteral("lastSyncName"),
                                   QStringLiteral("lastSyncDate"),
                                   QStringLiteral("lastSyncID"),
                                   QStringLiteral("lastSyncHash"),
                                   QStringLiteral("lastSyncIsDirectory"),
                                   QStringLiteral("clientMTime"),
                                   QStringLiteral("lastSyncText"),
                                   QStringLiteral("temporaryPlaceholder")};
// The local file's stamp, added in version 3.
const QStringList StampColumns = {QStringLiteral("localModified"), QStringLiteral("localChanged"),
                                  QStringLiteral("localSize"), QStringLiteral("localInode")};
const QStringList PendingDownloadColumns = {
    QStringLiteral("localPath"),    QStringLiteral("temporaryPath"), QStringLiteral("lastSyncName"),
    QStringLiteral("lastSyncDate"), QStringLiteral("lastSyncHash"),  QStringLiteral("clientMTime"),
    QStringLiteral("lastSyncText")};
// Which file the download is, added in version 4.
const QString PendingDownloadInodeColumn = QStringLiteral("temporaryInode");
// The folder the records were made in, added in version 5.
const QStringList LocalRootColumns = {QStringLiteral("inode"), QStringLiteral("birthTime")};

void bindText(sqlite3_stmt *statement, int index, const QString &text) {
    if (text.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void bindOptional(sqlite3_stmt *statement, int index, const std::optional<qint64> &value) {
    if (value) {
        sqlite3_bind_int64(statement, index, *value);
    } else {
        sqlite3_bind_null(statement, index);
    }
}

QString columnText(sqlite3_stmt *statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        return {};
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    const QString result = QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    return result.isNull() ? QString(QLatin1String("")) : result;
}

std::optional<qint64> columnOptional(sqlite3_stmt *statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return sqlite3_column_int64(statement, column);
}

// Finalizes a prepared statement when it goes out of scope.
struct Statement {
    sqlite3_stmt *handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

} // namespace

ShadowMetadataDatabase::~ShadowMetadataDatabase() {
    close();
}

platform::Error ShadowMetadataDatabase::lastError(const QString &what) const {
    const int code = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_CANTOPEN;
    const QString message =
        m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code));
    return platform::Error(ShadowStoreErrorDomain, code,
                           QStringLiteral("%1 (%2): %3").arg(what, m_path, message));
}

bool ShadowMetadataDatabase::open(const QString &path, platform::Error *error) {
    close();
    m_path = path;
    const QFileInfo existing(path);
    if (existing.exists() && existing.size() < HeaderSize) {
        // SQLite would take a file cut off before its header for a new, empty store.
        platform::Error::assign(
            error, platform::Error(ShadowStoreErrorDomain, SQLITE_NOTADB,
                                   QStringLiteral("The shadow store %1 is cut off.").arg(path)));
        return false;
    }
    const QByteArray file = QFile::encodeName(path);
    const int result = sqlite3_open_v2(file.constData(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        platform::Error::assign(error,
                                lastError(QStringLiteral("The shadow store cannot be opened")));
        close();
        return false;
    }
    // The store keeps the last-synced text of every document: it is the user's alone to read,
    // however open the documents are, and so are the journals SQLite makes beside it (they take
    // the store's mode). Before anything is written in it.
    ::fchmodat(AT_FDCWD, file.constData(), S_IRUSR | S_IWUSR, AT_SYMLINK_NOFOLLOW);
    sqlite3_busy_timeout(m_db, BusyTimeoutMilliseconds);
    if (!execute("PRAGMA foreign_keys = ON", error) || !createSchema(error)) {
        close();
        return false;
    }
    return true;
}

void ShadowMetadataDatabase::close() {
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool ShadowMetadataDatabase::execute(const char *sql, platform::Error *error) {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        platform::Error::assign(error, lastError(QStringLiteral("The shadow store failed")));
        return false;
    }
    return true;
}

bool ShadowMetadataDatabase::prepare(const char *sql, sqlite3_stmt **statement,
                                     platform::Error *error) {
    if (!m_db || sqlite3_prepare_v2(m_db, sql, -1, statement, nullptr) != SQLITE_OK) {
        platform::Error::assign(error, lastError(QStringLiteral("The shadow store failed")));
        return false;
    }
    return true;
}

bool ShadowMetadataDatabase::createSchema(platform::Error *error) {
    Statement version;
    if (!prepare("PRAGMA user_version", &version.handle, error)) {
        return false;
    }
    if (sqlite3_step(version.handle) != SQLITE_ROW) {
        // A file that is not a database fails here, on its first read.
        platform::Error::assign(error,
                                lastError(QStringLiteral("The shadow store cannot be read")));
        return false;
    }
    const int storedVersion = sqlite3_column_int(version.handle, 0);
    if (storedVersion > SchemaVersion) {
        platform::Error::assign(
            error, platform::Error(ShadowStoreErrorDomain, SQLITE_CANTOPEN,
                                   QStringLiteral("The shadow store %1 was written by a newer "
                                                  "version of the program.")
                                       .arg(m_path)));
        return false;
    }
    if (storedVersion == 0) {
        return createTables(error);
    }
    // An older store of ours: its tables as that version made them, then what came since.
    if (!hasColumns("ShadowMetadata", RecordColumns, error) ||
        (storedVersion >= 2 && !hasColumns("PendingDownload", PendingDownloadColumns, error)) ||
        (storedVersion >= 3 && !hasColumns("ShadowMetadata", StampColumns, error)) ||
        (storedVersion >= 4 &&
         !hasColumns("PendingDownload", {PendingDownloadInodeColumn}, error)) ||
        (storedVersion >= 5 && !hasColumns("LocalRoot", LocalRootColumns, error))) {
        return false;
    }
    if (storedVersion == SchemaVersion) {
        return true;
    }
    return execute("BEGIN IMMEDIATE", error) &&
           (storedVersion >= 4 ||
            (storedVersion >= 2
                 ? execute("ALTER TABLE PendingDownload ADD COLUMN temporaryInode INTEGER", error)
                 : createPendingDownloadTable(error))) &&
           (storedVersion >= 3 || addStampColumns(error)) && createLocalRootTable(error) &&
           execute("PRAGMA user_version = 5", error) && execute("COMMIT", error);
}

bool ShadowMetadataDatabase::createTables(platform::Error *error) {
    Statement tables;
    if (!prepare("SELECT count(*) FROM sqlite_master", &tables.handle, error)) {
        return false;
    }
    if (sqlite3_step(tables.handle) != SQLITE_ROW || sqlite3_column_int(tables.handle, 0) != 0) {
        platform::Error::assign(
            error,
            platform::Error(ShadowStoreErrorDomain, SQLITE_NOTADB,
                            QStringLiteral("The file %1 is not a shadow store.").arg(m_path)));
        return false;
    }
    return execute("BEGIN IMMEDIATE", error) &&
           execute("CREATE TABLE ShadowMetadata ("
                   "id INTEGER PRIMARY KEY, "
                   "parent INTEGER REFERENCES ShadowMetadata(id) ON DELETE CASCADE, "
                   "normalizedName TEXT NOT NULL, "
                   "lastSyncName TEXT, "
                   "lastSyncDate INTEGER, "
                   "lastSyncID TEXT, "
                   "lastSyncHash TEXT, "
                   "lastSyncIsDirectory INTEGER NOT NULL DEFAULT 0, "
                   "clientMTime INTEGER, "
                   "lastSyncText TEXT, "
                   "temporaryPlaceholder INTEGER NOT NULL DEFAULT 0)",
                   error) &&
           addStampColumns(error) &&
           execute("CREATE INDEX ShadowMetadataParent ON ShadowMetadata(parent)", error) &&
           createPendingDownloadTable(error) && createLocalRootTable(error) &&
           execute("PRAGMA user_version = 5", error) && execute("COMMIT", error);
}

bool ShadowMetadataDatabase::addStampColumns(platform::Error *error) {
    return execute("ALTER TABLE ShadowMetadata ADD COLUMN localModified INTEGER", error) &&
           execute("ALTER TABLE ShadowMetadata ADD COLUMN localChanged INTEGER", error) &&
           execute("ALTER TABLE ShadowMetadata ADD COLUMN localSize INTEGER", error) &&
           execute("ALTER TABLE ShadowMetadata ADD COLUMN localInode INTEGER", error);
}

bool ShadowMetadataDatabase::hasColumns(const char *table, const QStringList &columns,
                                        platform::Error *error) {
    QStringList found;
    const QByteArray sql = QByteArrayLiteral("PRAGMA table_info(") + table + ')';
    if (!selectRows(
            sql.constData(), [&found](sqlite3_stmt *row) { found.append(columnText(row, 1)); },
            error)) {
        return false;
    }
    for (const QString &column : columns) {
        if (!found.contains(column)) {
            platform::Error::assign(
                error, platform::Error(ShadowStoreErrorDomain, SQLITE_NOTADB,
                                       QStringLiteral("The shadow store %1 has no column %2.%3.")
                                           .arg(m_path, QString::fromLatin1(table), column)));
            return false;
        }
    }
    return true;
}

bool ShadowMetadataDatabase::isDamage(const platform::Error &error) {
    const int primary = error.code() & 0xff;
    return error.domain() == ShadowStoreErrorDomain &&
           (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB);
}

bool ShadowMetadataDatabase::createPendingDownloadTable(platform::Error *error) {
    return execute("CREATE TABLE PendingDownload ("
                   "localPath TEXT PRIMARY KEY, "
                   "temporaryPath TEXT NOT NULL, "
                   "lastSyncName TEXT, "
                   "lastSyncDate INTEGER, "
                   "lastSyncHash TEXT, "
                   "clientMTime INTEGER, "
                   "lastSyncText TEXT, "
                   "temporaryInode INTEGER)",
                   error);
}

bool ShadowMetadataDatabase::createLocalRootTable(platform::Error *error) {
    // One row at most.
    return execute("CREATE TABLE LocalRoot ("
                   "id INTEGER PRIMARY KEY CHECK (id = 1), "
                   "inode INTEGER NOT NULL, "
                   "birthTime INTEGER)",
                   error);
}

bool ShadowMetadataDatabase::loadLocalRoot(std::optional<FolderIdentity> *identity,
                                           platform::Error *error) {
    identity->reset();
    return selectRows(
        "SELECT inode, birthTime FROM LocalRoot WHERE id = 1",
        [identity](sqlite3_stmt *select) {
            *identity =
                FolderIdentity{quint64(sqlite3_column_int64(select, 0)), columnOptional(select, 1)};
        },
        error);
}

bool ShadowMetadataDatabase::writeLocalRoot(const FolderIdentity &identity,
                                            platform::Error *error) {
    Statement insert;
    if (!prepare("INSERT OR REPLACE INTO LocalRoot (id, inode, birthTime) VALUES (1, ?1, ?2)",
                 &insert.handle, error)) {
        return false;
    }
    sqlite3_bind_int64(insert.handle, 1, qint64(identity.inode));
    bindOptional(insert.handle, 2, identity.birthTime);
    return runToEnd(insert.handle, error);
}

bool ShadowMetadataDatabase::loadPendingDownloads(QList<PendingDownloadRow> *rows,
                                                  platform::Error *error) {
    return selectRows(
        "SELECT localPath, temporaryPath, lastSyncName, lastSyncDate, lastSyncHash, clientMTime, "
        "lastSyncText, temporaryInode FROM PendingDownload",
        [rows](sqlite3_stmt *select) {
            PendingDownloadRow row;
            row.localPath = columnText(select, 0);
            row.temporaryPath = columnText(select, 1);
            row.lastSyncName = columnText(select, 2);
            row.lastSyncDate = columnOptional(select, 3);
            row.lastSyncHash = columnText(select, 4);
            row.clientMTime = columnOptional(select, 5);
            row.lastSyncText = columnText(select, 6);
            row.temporaryInode = columnOptional(select, 7);
            rows->append(row);
        },
        error);
}

bool ShadowMetadataDatabase::writePendingDownload(const PendingDownloadRow &row,
                                                  platform::Error *error) {
    Statement insert;
    if (!prepare("INSERT OR REPLACE INTO PendingDownload (localPath, temporaryPath, "
                 "lastSyncName, lastSyncDate, lastSyncHash, clientMTime, lastSyncText, "
                 "temporaryInode) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                 &insert.handle, error)) {
        return false;
    }
    bindText(insert.handle, 1, row.localPath);
    bindText(insert.handle, 2, row.temporaryPath);
    bindText(insert.handle, 3, row.lastSyncName);
    bindOptional(insert.handle, 4, row.lastSyncDate);
    bindText(insert.handle, 5, row.lastSyncHash);
    bindOptional(insert.handle, 6, row.clientMTime);
    bindText(insert.handle, 7, row.lastSyncText);
    bindOptional(insert.handle, 8, row.temporaryInode);
    return runToEnd(insert.handle, error);
}

bool ShadowMetadataDatabase::deletePendingDownload(const QString &localPath,
                                                   platform::Error *error) {
    Statement remove;
    if (!prepare("DELETE FROM PendingDownload WHERE localPath = ?1", &remove.handle, error)) {
        return false;
    }
    bindText(remove.handle, 1, localPath);
    return runToEnd(remove.handle, error);
}

bool ShadowMetadataDatabase::loadRows(QList<ShadowMetadataRow> *rows, platform::Error *error) {
    return selectRows(
        SelectSql,
        [rows](sqlite3_stmt *select) {
            ShadowMetadataRow row;
            row.id = sqlite3_column_int64(select, 0);
            row.parentId = columnOptional(select, 1).value_or(0);
            row.normalizedName = columnText(select, 2);
            row.lastSyncName = columnText(select, 3);
            row.lastSyncDate = columnOptional(select, 4);
            row.lastSyncID = columnText(select, 5);
            row.lastSyncHash = columnText(select, 6);
            row.lastSyncIsDirectory = sqlite3_column_int(select, 7) != 0;
            row.clientMTime = columnOptional(select, 8);
            row.lastSyncText = columnText(select, 9);
            row.temporaryPlaceholder = sqlite3_column_int(select, 10) != 0;
            row.localModified = columnOptional(select, 11);
            row.localChanged = columnOptional(select, 12);
            row.localSize = columnOptional(select, 13);
            row.localInode = columnOptional(select, 14);
            rows->append(row);
        },
        error);
}

bool ShadowMetadataDatabase::selectRows(const char *sql,
                                        const std::function<void(sqlite3_stmt *)> &readRow,
                                        platform::Error *error) {
    Statement select;
    if (!prepare(sql, &select.handle, error)) {
        return false;
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select.handle)) == SQLITE_ROW) {
        readRow(select.handle);
    }
    if (step != SQLITE_DONE) {
        platform::Error::assign(error,
                                lastError(QStringLiteral("The shadow store cannot be read")));
        return false;
    }
    return true;
}

bool ShadowMetadataDatabase::runToEnd(sqlite3_stmt *statement, platform::Error *error) {
    if (sqlite3_step(statement) != SQLITE_DONE) {
        platform::Error::assign(error,
                                lastError(QStringLiteral("The shadow store cannot be written")));
        return false;
    }
    return true;
}

bool ShadowMetadataDatabase::beginTransaction(platform::Error *error) {
    if (!m_db) {
        platform::Error::assign(error, lastError(QStringLiteral("The shadow store is not open")));
        return false;
    }
    return execute("BEGIN IMMEDIATE", error);
}

bool ShadowMetadataDatabase::commitTransaction(platform::Error *error) {
    return execute("COMMIT", error);
}

void ShadowMetadataDatabase::rollbackTransaction() {
    if (m_db && !sqlite3_get_autocommit(m_db)) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void ShadowMetadataDatabase::bindRow(sqlite3_stmt *statement, const ShadowMetadataRow &row) {
    if (row.parentId != 0) {
        sqlite3_bind_int64(statement, 1, row.parentId);
    } else {
        sqlite3_bind_null(statement, 1);
    }
    bindText(statement, 2, row.normalizedName);
    bindText(statement, 3, row.lastSyncName);
    bindOptional(statement, 4, row.lastSyncDate);
    bindText(statement, 5, row.lastSyncID);
    bindText(statement, 6, row.lastSyncHash);
    sqlite3_bind_int(statement, 7, row.lastSyncIsDirectory ? 1 : 0);
    bindOptional(statement, 8, row.clientMTime);
    bindText(statement, 9, row.lastSyncText);
    sqlite3_bind_int(statement, 10, row.temporaryPlaceholder ? 1 : 0);
    bindOptional(statement, 11, row.localModified);
    bindOptional(statement, 12, row.localChanged);
    bindOptional(statement, 13, row.localSize);
    bindOptional(statement, 14, row.localInode);
}

qint64 ShadowMetadataDatabase::insertRow(const ShadowMetadataRow &row, platform::Error *error) {
    Statement insert;
    if (!prepare(InsertSql, &insert.handle, error)) {
        return 0;
    }
    bindRow(insert.handle, row);
    if (!runToEnd(insert.handle, error)) {
        return 0;
    }
    return sqlite3_last_insert_rowid(m_db);
}

bool ShadowMetadataDatabase::updateRow(const ShadowMetadataRow &row, platform::Error *error) {
    Statement update;
    if (!prepare(UpdateSql, &update.handle, error)) {
        return false;
    }
    bindRow(update.handle, row);
    sqlite3_bind_int64(update.handle, 15, row.id);
    return runToEnd(update.handle, error);
}

bool ShadowMetadataDatabase::deleteRow(qint64 id, platform::Error *error) {
    Statement remove;
    if (!prepare("DELETE FROM ShadowMetadata WHERE id = ?1", &remove.handle, error)) {
        return false;
    }
    sqlite3_bind_int64(remove.handle, 1, id);
    return runToEnd(remove.handle, error);
}

QStringList ShadowMetadataDatabase::sideSuffixes() {
    return {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
}

bool ShadowMetadataDatabase::removeFiles(const QString &path, platform::Error *error) {
    for (const QString &suffix : QStringList{QString()} + sideSuffixes()) {
        QFile file(path + suffix);
        if (file.exists() && !file.remove()) {
            platform::Error::assign(
                error, platform::Error(ShadowStoreErrorDomain, SQLITE_IOERR,
                                       QStringLiteral("The file %1 cannot be removed: %2")
                                           .arg(file.fileName(), file.errorString())));
            return false;
        }
    }
    return true;
}
