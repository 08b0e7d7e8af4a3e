#include "platform/Sandbox.h"
#include "store/PathController.h"
#include "store/ShadowMetadata.h"

#include "StoreFixture.h"

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

QStringList cacheKeys(PathController &controller, const QStringList &candidates) {
    QStringList found;
    for (const QString &relative : candidates) {
        if (controller.shadowMetadataForLocalPath(controller.localRoot() + relative, false)) {
            found.append(relative);
        }
    }
    return found;
}

// Holds the store's write lock from a second connection while it lives.
class WriteLock {
public:
    explicit WriteLock(const QString &path) {
        sqlite3_open(QFile::encodeName(path).constData(), &m_db);
        m_locked = sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    bool isLocked() const { return m_locked; }

private:
    sqlite3 *m_db = nullptr;
    bool m_locked = false;
};

int modeOf(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777)
                                                                      : -1;
}

} // namespace

class ShadowStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lookupMakesMissingAncestors();
    void lookupIgnoresCaseAndComposition_data();
    void lookupIgnoresCaseAndComposition();
    void recordsSurviveARelaunch();
    void deletingARecordTakesItsSubtree();
    void aFailedSaveIsKeptForTheNext();
    void aDamagedStoreIsSetAsideAndRebuilt();
    void aStoreOutOfReachIsLeftAlone();
    void anOlderStoreIsBroughtUpToDate_data();
    void anOlderStoreIsBroughtUpToDate();
    void aStoreThatGoesBadWhileOpenIsWrittenAnew();
    void rowsThatReachNoRootAreNotLoaded();
    void resetRemovesTheSideFiles();
    void pathStateIsReported();
};

void ShadowStoreTest::lookupMakesMissingAncestors() {
    StoreFixture store;
    QVERIFY(!store.controller->storeError());
    const QString file = store.path(QStringLiteral("Notes/Old/c.txt"));
    QVERIFY(!store.controller->shadowMetadataForLocalPath(file, false));
    ShadowMetadata *record = store.controller->shadowMetadataForLocalPath(file, true);
    QVERIFY(record);
    QCOMPARE(record->normalizedPath(), QStringLiteral("/notes/old/c.txt"));
    QCOMPARE(record->normalizedName(), QStringLiteral("c.txt"));
    QCOMPARE(record->parent()->normalizedPath(), QStringLiteral("/notes/old"));
    QCOMPARE(record->parent()->parent()->parent()->normalizedPath(), QStringLiteral("/"));
    QVERIFY(!record->parent()->parent()->parent()->parent());
    QCOMPARE(cacheKeys(*store.controller, {"", "/Notes", "/Notes/Old", "/Notes/Old/c.txt"}).size(),
             4);
    QVERIFY(record->lastSyncText().isNull());
    QCOMPARE(record->pathState(), PathStateUnknown);
    QVERIFY(!record->lastSyncIsDirectory());
    // Outside the local root there is no record to make.
    QVERIFY(!store.controller->shadowMetadataForLocalPath(QStringLiteral("/tmp/x.txt"), true));
}

void ShadowStoreTest::lookupIgnoresCaseAndComposition_data() {
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("found");
    QTest::newRow("case") << QStringLiteral("/\u00c4.txt") << QStringLiteral("/\u00e4.TXT");
    QTest::newRow("nfd") << QStringLiteral("/\u00c4.txt") << QStringLiteral("/a\u0308.txt");
    QTest::newRow("nfd folder") << QStringLiteral("/Cafe\u0301/x")
                                << QStringLiteral("/CAF\u00c9/x");
}

void ShadowStoreTest::lookupIgnoresCaseAndComposition() {
    QFETCH(QString, made);
    QFETCH(QString, found);
    StoreFixture store;
    ShadowMetadata *record =
        store.controller->shadowMetadataForLocalPath(store.path(made.mid(1)), true);
    QCOMPARE(store.controller->shadowMetadataForLocalPath(store.path(found.mid(1)), false), record);
}

// The records, the last-synced text of every document among them, are the user's alone to read.
void ShadowStoreTest::recordsSurviveARelaunch() {
    TestSandbox sandbox;
    const mode_t umask = ::umask(022);
    const auto restored = qScopeGuard([umask] { ::umask(umask); });
    const QDateTime synced = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    const QDateTime client = QDateTime::fromSecsSinceEpoch(1690000000, Qt::UTC);
    const SyncFiles::FileStamp stamp{
        {1700000000, 123456789}, {1700000001, 987654321}, 4242, quint64(1) << 63 | 17};
    {
        auto controller = PathController::create();
        const QString root = controller->localRoot();
        ShadowMetadata *folder = controller->shadowMetadataForLocalPath(root + "/Notes", true);
        folder->setLastSyncIsDirectory(true);
        folder->setLastSyncID(QStringLiteral("id:folder"));
        folder->setLastSyncName(QStringLiteral("Notes"));
        folder->setPathState(PathStateSynced);
        folder->setPathError(platform::Error(QStringLiteral("d"), 5, QStringLiteral("failed")));
        ShadowMetadata *file = controller->shadowMetadataForLocalPath(root + "/Notes/a.txt", true);
        file->setLastSyncName(QStringLiteral("a.txt"));
        file->setLastSyncDate(synced);
        file->setLastSyncHash(QStringLiteral("abc123"));
        file->setClientMTime(client);
        file->setLastSyncText(QStringLiteral("text \u00e9\n"));
        file->setLocalStamp(stamp);
        ShadowMetadata *empty =
            controller->shadowMetadataForLocalPath(root + "/Notes/empty.txt", true);
        empty->setLastSyncText(QString(QLatin1String("")));
        ShadowMetadata *waiting = controller->shadowMetadataForLocalPath(root + "/new.txt", true);
        waiting->setPathState(PathStateTemporaryPlaceholder);
        QVERIFY(controller->saveState());
        QCOMPARE(modeOf(controller->persistentStorePath()), 0600);
        // A change after the save that is never saved does not reach the file.
        file->setLastSyncHash(QStringLiteral("unsaved"));
    }
    auto controller = PathController::create();
    const QString root = controller->localRoot();
    ShadowMetadata *folder = controller->shadowMetadataForLocalPath(root + "/notes", false);
    QVERIFY(folder);
    QVERIFY(folder->lastSyncIsDirectory());
    QCOMPARE(folder->lastSyncID(), QStringLiteral("id:folder"));
    QCOMPARE(folder->pathState(), PathStateUnknown);
    QVERIFY(!folder->pathError());
    ShadowMetadata *file = controller->shadowMetadataForLocalPath(root + "/Notes/a.txt", false);
    QVERIFY(file);
    QCOMPARE(file->parent(), folder);
    QCOMPARE(file->lastSyncName(), QStringLiteral("a.txt"));
    QCOMPARE(file->lastSyncDate(), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    QCOMPARE(file->lastSyncHash(), QStringLiteral("abc123"));
    QCOMPARE(file->clientMTime(), client);
    QCOMPARE(file->lastSyncText(), QStringLiteral("text \u00e9\n"));
    QCOMPARE(file->localStamp(), std::optional<SyncFiles::FileStamp>(stamp));
    QVERIFY(!folder->localStamp());
    QVERIFY(!file->lastSyncIsDirectory());
    QCOMPARE(file->pathState(), PathStateUnknown);
    ShadowMetadata *empty =
        controller->shadowMetadataForLocalPath(root + "/Notes/empty.txt", false);
    QVERIFY(!empty->lastSyncText().isNull());
    QVERIFY(empty->lastSyncText().isEmpty());
    QVERIFY(folder->lastSyncText().isNull());
    ShadowMetadata *waiting = controller->shadowMetadataForLocalPath(root + "/new.txt", false);
    QCOMPARE(waiting->pathState(), PathStateTemporaryPlaceholder);
    QCOMPARE(controller->stateForPath(root + "/new.txt"), PathStateTemporaryPlaceholder);

    // Once downloaded, the placeholder mark goes with the next save.
    waiting->setPathState(PathStateSynced);
    QVERIFY(controller->saveState());
    controller = PathController::create();
    QCOMPARE(controller->shadowMetadataForLocalPath(root + "/new.txt", false)->pathState(),
             PathStateUnknown);
}

void ShadowStoreTest::deletingARecordTakesItsSubtree() {
    TestSandbox sandbox;
    // Several children under the deleted folder, so that none is skipped.
    const QStringList paths = {"",         "/Notes",   "/Notes/Old", "/Notes/Old/c.txt",
                               "/Notes/a", "/Notes/b", "/Notes2",    "/Notes2/d.txt"};
    {
        auto controller = PathController::create();
        for (const QString &path : paths) {
            controller->shadowMetadataForLocalPath(controller->localRoot() + path, true);
        }
        QVERIFY(controller->saveState());
        QList<ShadowMetadata *> below;
        for (const QString &path : paths.mid(1, 5)) {
            below.append(
                controller->shadowMetadataForLocalPath(controller->localRoot() + path, false));
        }
        controller->deleteShadowMetadataForLocalPath(controller->localRoot() + "/NOTES");
        QCOMPARE(cacheKeys(*controller, paths), (QStringList{"", "/Notes2", "/Notes2/d.txt"}));
        for (const ShadowMetadata *record : std::as_const(below)) {
            QVERIFY(record->isDeleted());
        }
        QVERIFY(controller->saveState());
    }
    auto controller = PathController::create();
    QCOMPARE(cacheKeys(*controller, paths), (QStringList{"", "/Notes2", "/Notes2/d.txt"}));
}

void ShadowStoreTest::aFailedSaveIsKeptForTheNext() {
    TestSandbox sandbox;
    {
        auto controller = PathController::create();
        const QString file = controller->localRoot() + "/a.txt";
        controller->shadowMetadataForLocalPath(file, true)->setLastSyncHash(QStringLiteral("one"));
        QVERIFY(controller->saveState());
        controller->shadowMetadataForLocalPath(file, true)->setLastSyncHash(QStringLiteral("two"));
        controller->shadowMetadataForLocalPath(controller->localRoot() + "/b.txt", true);
        {
            WriteLock lock(controller->persistentStorePath());
            QVERIFY(lock.isLocked());
            platform::Error error;
            QVERIFY(!controller->saveState(&error));
            QVERIFY(error);
        }
        QVERIFY(controller->saveState());
    }
    auto controller = PathController::create();
    QCOMPARE(controller->shadowMetadataForLocalPath(controller->localRoot() + "/a.txt", false)
                 ->lastSyncHash(),
             QStringLiteral("two"));
    QVERIFY(controller->shadowMetadataForLocalPath(controller->localRoot() + "/b.txt", false));
}

void ShadowStoreTest::aDamagedStoreIsSetAsideAndRebuilt() {
    TestSandbox sandbox;
    const QByteArray garbage(4096, 'x');
    QString storePath;
    {
        auto first = PathController::create();
        first->shadowMetadataForLocalPath(first->localRoot() + "/a.txt", true);
        QVERIFY(first->saveState());
        storePath = first->persistentStorePath();
    }
    QFile file(storePath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(garbage);
    file.close();

    auto controller = PathController::create();
    QVERIFY(!controller->storeError());
    QVERIFY(controller->isShadowStoreOpen());
    QVERIFY(!controller->shadowMetadataForLocalPath(controller->localRoot() + "/a.txt", false));
    QVERIFY(controller->shadowStoreRebuild());
    const QString kept = controller->shadowStoreRebuild()->damagedCopyPath;
    QCOMPARE(QFileInfo(kept).path(), QFileInfo(storePath).path());
    QFile keptFile(kept);
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    QCOMPARE(keptFile.readAll(), garbage);
    controller->shadowMetadataForLocalPath(controller->localRoot() + "/b.txt", true);
    QVERIFY(controller->saveState());

    // The next start finds the new store whole: nothing more is set aside.
    controller = PathController::create();
    QVERIFY(!controller->shadowStoreRebuild());
    QVERIFY(controller->shadowMetadataForLocalPath(controller->localRoot() + "/b.txt", false));
}

void ShadowStoreTest::aStoreOutOfReachIsLeftAlone() {
    TestSandbox sandbox;
    QString storePath;
    {
        auto first = PathController::create();
        storePath = first->persistentStorePath();
    }
    // Written by a newer version: not damaged, and not ours to change.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(storePath).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    QFile file(storePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    auto controller = PathController::create();
    QVERIFY(controller);
    QVERIFY(controller->storeError());
    QVERIFY(!controller->isShadowStoreOpen());
    QVERIFY(!controller->shadowStoreRebuild());
    controller->shadowMetadataForLocalPath(controller->localRoot() + "/a.txt", true);
    platform::Error error;
    QVERIFY(!controller->saveState(&error));
    QVERIFY(error);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(QDir(QFileInfo(storePath).path()).entryList({QStringLiteral("*.damaged-*")}),
             QStringList());
}

// An earlier version's store, readable by others, is brought up to date and made the user's alone.
void ShadowStoreTest::anOlderStoreIsBroughtUpToDate_data() {
    QTest::addColumn<int>("version");
    QTest::newRow("version 2") << 2;
    QTest::newRow("version 3, with the files' stamps") << 3;
}

// A store of an earlier version opens with everything it held, and a download it was about to
// move into place (no download inode kept then) is still told apart: its temporary file is there,
// so it never took its place.
void ShadowStoreTest::anOlderStoreIsBroughtUpToDate() {
    QFETCH(int, version);
    TestSandbox sandbox;
    const QString storePath =
        platform::Sandbox::applicationSupportPath() + QStringLiteral("/ShadowMetadata.sqlite");
    QVERIFY(QDir().mkpath(QFileInfo(storePath).path()));
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(storePath).constData(), &db), SQLITE_OK);
    const char *olderStore =
        "CREATE TABLE ShadowMetadata (id INTEGER PRIMARY KEY, parent INTEGER REFERENCES "
        "ShadowMetadata(id) ON DELETE CASCADE, normalizedName TEXT NOT NULL, lastSyncName TEXT, "
        "lastSyncDate INTEGER, lastSyncID TEXT, lastSyncHash TEXT, lastSyncIsDirectory INTEGER "
        "NOT NULL DEFAULT 0, clientMTime INTEGER, lastSyncText TEXT, temporaryPlaceholder "
        "INTEGER NOT NULL DEFAULT 0);"
        "CREATE INDEX ShadowMetadataParent ON ShadowMetadata(parent);"
        "CREATE TABLE PendingDownload (localPath TEXT PRIMARY KEY, temporaryPath TEXT NOT NULL, "
        "lastSyncName TEXT, lastSyncDate INTEGER, lastSyncHash TEXT, clientMTime INTEGER, "
        "lastSyncText TEXT);"
        "INSERT INTO ShadowMetadata (id, parent, normalizedName) VALUES (1, NULL, '/');"
        "INSERT INTO ShadowMetadata (id, parent, normalizedName, lastSyncName, lastSyncDate, "
        "lastSyncHash, lastSyncText) VALUES (2, 1, 'a.txt', 'a.txt', 1700000000, 'abc', 'text');";
    QCOMPARE(sqlite3_exec(db, olderStore, nullptr, nullptr, nullptr), SQLITE_OK);
    if (version >= 3) {
        QCOMPARE(sqlite3_exec(db,
                              "ALTER TABLE ShadowMetadata ADD COLUMN localModified INTEGER;"
                              "ALTER TABLE ShadowMetadata ADD COLUMN localChanged INTEGER;"
                              "ALTER TABLE ShadowMetadata ADD COLUMN localSize INTEGER;"
                              "ALTER TABLE ShadowMetadata ADD COLUMN localInode INTEGER;",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
    }
    const QString documents = platform::Sandbox::documentsPath();
    const QString download = documents + QStringLiteral("/.kelvora-write-0123456789abcdef");
    const QString pending = QStringLiteral("INSERT INTO PendingDownload (localPath, "
                                           "temporaryPath, lastSyncName, lastSyncHash, "
                                           "lastSyncText) VALUES ('%1', '%2', 'a.txt', 'new', "
                                           "'new text'); PRAGMA user_version = %3;")
                                .arg(documents + QStringLiteral("/a.txt"), download)
                                .arg(version);
    QCOMPARE(sqlite3_exec(db, pending.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    sandbox.writeFile(QStringLiteral("Documents/a.txt"), "text");
    sandbox.writeFile(QStringLiteral("Documents/.kelvora-write-0123456789abcdef"), "new text");
    QCOMPARE(::chmod(QFile::encodeName(storePath).constData(), 0644), 0);

    const SyncFiles::FileStamp stamp{{1700000000, 5}, {1700000000, 6}, 4, 99};
    {
        auto controller = PathController::create();
        QVERIFY2(!controller->storeError(), qPrintable(controller->storeError().description()));
        QVERIFY(!controller->shadowStoreRebuild());
        ShadowMetadata *record =
            controller->shadowMetadataForLocalPath(controller->localRoot() + "/a.txt", false);
        QVERIFY(record);
        QCOMPARE(record->lastSyncHash(), QStringLiteral("abc"));
        QCOMPARE(record->lastSyncText(), QStringLiteral("text"));
        QCOMPARE(modeOf(storePath), 0600);
        QVERIFY(!record->localStamp());
        QCOMPARE(controller->resolvePendingDownloads(), 1);
        QVERIFY(!QFileInfo::exists(download));
        QCOMPARE(record->lastSyncHash(), QStringLiteral("abc"));
        record->setLocalStamp(stamp);
        QVERIFY(controller->saveState());
    }
    auto controller = PathController::create();
    QCOMPARE(controller->shadowMetadataForLocalPath(controller->localRoot() + "/a.txt", false)
                 ->localStamp(),
             std::optional<SyncFiles::FileStamp>(stamp));
}

void ShadowStoreTest::aStoreThatGoesBadWhileOpenIsWrittenAnew() {
    TestSandbox sandbox;
    QStringList paths;
    for (int i = 0; i < 20; ++i) {
        paths.append(QStringLiteral("/Notes/n%1.txt").arg(i));
    }
    {
        auto controller = PathController::create();
        for (const QString &path : std::as_const(paths)) {
            controller->shadowMetadataForLocalPath(controller->localRoot() + path, true)
                ->setLastSyncHash(path);
        }
        QVERIFY(controller->saveState());
        // Overwritten in place while open, as a faulty disk or program might.
        QFile file(controller->persistentStorePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(int(file.size()), '\x5a'));
        file.close();
        controller->shadowMetadataForLocalPath(controller->localRoot() + "/late.txt", true);
        QVERIFY(controller->saveState());
        QCOMPARE(QDir(QFileInfo(controller->persistentStorePath()).path())
                     .entryList({QStringLiteral("ShadowMetadata.sqlite.damaged-*")})
                     .size(),
                 1);
    }
    auto controller = PathController::create();
    QVERIFY(!controller->storeError());
    QVERIFY(!controller->shadowStoreRebuild());
    paths.append(QStringLiteral("/late.txt"));
    for (const QString &path : std::as_const(paths)) {
        const ShadowMetadata *record =
            controller->shadowMetadataForLocalPath(controller->localRoot() + path, false);
        QVERIFY2(record, qPrintable(path));
    }
    QCOMPARE(controller->shadowMetadataForLocalPath(controller->localRoot() + paths.first(), false)
                 ->lastSyncHash(),
             paths.first());
}

void ShadowStoreTest::rowsThatReachNoRootAreNotLoaded() {
    TestSandbox sandbox;
    QString storePath;
    {
        auto controller = PathController::create();
        controller->shadowMetadataForLocalPath(controller->localRoot() + "/a.txt", true);
        QVERIFY(controller->saveState());
        storePath = controller->persistentStorePath();
    }
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(storePath).constData(), &db), SQLITE_OK);
    const char *damage = "INSERT INTO ShadowMetadata (id, parent, normalizedName) VALUES "
                         "(100, 999, 'orphan'), (101, 102, 'loop1'), (102, 101, 'loop2'), "
                         "(103, 101, 'below-loop')";
    QCOMPARE(sqlite3_exec(db, damage, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    auto controller = PathController::create();
    QVERIFY(!controller->storeError());
    QVERIFY(controller->shadowMetadataForLocalPath(controller->localRoot() + "/a.txt", false));
    QVERIFY(!controller->shadowMetadataForLocalPath(controller->localRoot() + "/orphan", false));
    QVERIFY(!controller->shadowMetadataForLocalPath(controller->localRoot() + "/loop1", false));
    QVERIFY(controller->saveState());
}

void ShadowStoreTest::resetRemovesTheSideFiles() {
    StoreFixture store;
    const QString path = store.controller->persistentStorePath();
    store.controller->shadowMetadataForLocalPath(store.path("a.txt"), true);
    QVERIFY(store.controller->saveState());
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        QFile side(path + QLatin1String(suffix));
        QVERIFY(side.open(QIODevice::WriteOnly));
        side.write("stale");
    }
    store.controller->setPathActivity(PathActivitySending, store.path("a.txt"));
    QVERIFY(store.controller->resetShadowStore());
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        QVERIFY(!QFileInfo::exists(path + QLatin1String(suffix)));
    }
    QVERIFY(!store.controller->shadowMetadataForLocalPath(store.path("a.txt"), false));
    QCOMPARE(store.controller->pathActivityForPath(store.path("a.txt")), PathActivityIdle);
    QCOMPARE(store.controller->stateForPath(store.path("a.txt")), PathStateLocal);
    store.controller->shadowMetadataForLocalPath(store.path("b.txt"), true);
    QVERIFY(store.controller->saveState());
}

void ShadowStoreTest::pathStateIsReported() {
    StoreFixture store;
    const QString file = store.path("a.txt");
    QCOMPARE(store.controller->stateForPath(file), PathStateLocal);
    ShadowMetadata *record = store.controller->shadowMetadataForLocalPath(file, true);
    QCOMPARE(store.controller->stateForPath(file), PathStateUnknown);
    QSignalSpy changes(store.controller.get(), &PathController::pathStateChanged);
    record->setPathState(PathStateError);
    record->setPathError(platform::Error(QStringLiteral("d"), 7, QStringLiteral("no")));
    record->setPathState(PathStateError); // the same value is announced again
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes[1][0].toString(), QStringLiteral("/a.txt"));
    QCOMPARE(store.controller->stateForPath(file), PathStateError);
    QCOMPARE(store.controller->errorForPath(file).code(), 7);
}

QTEST_GUILESS_MAIN(ShadowStoreTest)
#include "tst_shadowstore.moc"
