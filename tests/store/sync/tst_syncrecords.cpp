#include "SyncFixture.h"

#include "store/SyncFiles.h"

#include <QRandomGenerator>
#include <QtTest>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

// What the sync's records tell it, against the emulator: a local change that keeps the file's
// size and time is still a change (nothing a later server edit replaces unseen), a file touched
// without a change transfers nothing, a damaged shadow store is set aside and rebuilt without
// losing a word, copying equal files or deleting anything for want of a record, and a keychain
// file damaged while linked is kept as it is, told of, and does not cost the link.
namespace {

const QByteArray Original = "one two three\nfour five six\n";
const QByteArray EditedHere = "one two THREE\nfour five six\n"; // the same size
const QByteArray EditedThere = "one two three\nfour five SIX\n";

bool setModified(const QString &path, const SyncFiles::FileTime &time) {
    struct timespec times[2] = {};
    times[0].tv_sec = times[1].tv_sec = time.seconds;
    times[0].tv_nsec = times[1].tv_nsec = time.nanoseconds;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

bool writeFile(const QString &path, const QByteArray &contents) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(contents) == contents.size();
}

// How a tool changes a file while keeping its size and putting its time back.
enum class Rewrite {
    InPlace,     // written over, then its time set back (touch -r, a script that keeps times)
    RenamedOver, // a new file renamed into its place with the old time (sed -i, rsync -a)
    CopiedOver,  // another file's bytes copied in with that file's time (cp -p, a restore)
};

bool rewriteKeepingTime(Rewrite how, const QString &path, const QByteArray &contents,
                        const QString &scratchFolder) {
    const std::optional<SyncFiles::FileStamp> before = SyncFiles::fileStamp(path);
    if (!before) {
        return false;
    }
    switch (how) {
    case Rewrite::InPlace:
        return writeFile(path, contents) && setModified(path, before->modified);
    case Rewrite::RenamedOver: {
        const QString next = path + QStringLiteral(".next");
        return writeFile(next, contents) && setModified(next, before->modified) &&
               ::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) ==
                   0;
    }
    case Rewrite::CopiedOver: {
        const QString backup = scratchFolder + QStringLiteral("/backup.txt");
        return QDir().mkpath(scratchFolder) && writeFile(backup, contents) &&
               setModified(backup, before->modified) && writeFile(path, contents) &&
               setModified(path, SyncFiles::fileStamp(backup)->modified);
    }
    }
    return false;
}

// Whether some file of the tree holds words.
bool treeHolds(const QMap<QString, QByteArray> &tree, const QByteArray &words) {
    for (const QByteArray &contents : tree) {
        if (contents.contains(words)) {
            return true;
        }
    }
    return false;
}

// The files a request log moved (uploads and downloads), by their path below the server root.
QStringList movedFiles(const QStringList &transfers) {
    QStringList files;
    for (const QString &transfer : transfers) {
        if (transfer.startsWith(u"files/upload") || transfer.startsWith(u"files/download")) {
            files.append(transfer.section(QLatin1Char(' '), 1).mid(ServerRoot.size() + 1));
        }
    }
    return files;
}

enum class Damage { CutToNothing, CutInHalf, RandomBytes, WrongLayout };

bool damageStore(Damage damage, const QString &path) {
    QFile file(path);
    const qint64 size = file.size();
    switch (damage) {
    case Damage::CutToNothing:
        return file.resize(0);
    case Damage::CutInHalf:
        return size > 0 && file.resize(size / 2);
    case Damage::RandomBytes: {
        QByteArray noise(int(size), Qt::Uninitialized);
        for (char &byte : noise) {
            byte = char(QRandomGenerator::global()->bounded(256));
        }
        return writeFile(path, noise);
    }
    case Damage::WrongLayout: {
        // A database, but not laid out as the store: what another program left under its name.
        if (!file.remove()) {
            return false;
        }
        sqlite3 *db = nullptr;
        const bool made =
            sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
            sqlite3_exec(db,
                         "CREATE TABLE ShadowMetadata (id INTEGER PRIMARY KEY, name TEXT);"
                         "PRAGMA user_version = 3;",
                         nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return made;
    }
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Rewrite)
Q_DECLARE_METATYPE(Damage)

class SyncRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sameSizeEditWithItsTimePutBackIsAChange_data();
    void sameSizeEditWithItsTimePutBackIsAChange();
    void unchangedFileTransfersNothing_data();
    void unchangedFileTransfersNothing();
    void damagedStoreIsRebuiltWithoutLoss_data();
    void damagedStoreIsRebuiltWithoutLoss();
    void keychainDamagedWhileLinkedKeepsTheLink();
    void storeOutOfReachSyncsNothing();

private:
    std::unique_ptr<DropboxEmulator> m_emulator;
};

void SyncRecordsTest::initTestCase() {
    m_emulator = std::make_unique<DropboxEmulator>();
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
}

void SyncRecordsTest::sameSizeEditWithItsTimePutBackIsAChange_data() {
    QTest::addColumn<Rewrite>("how");
    QTest::addColumn<bool>("serverEdits");
    for (const auto &[name, how] :
         {std::pair{"in place", Rewrite::InPlace}, std::pair{"renamed over", Rewrite::RenamedOver},
          std::pair{"copied over", Rewrite::CopiedOver}}) {
        QTest::addRow("%s", name) << how << false;
        QTest::addRow("%s, then a server edit", name) << how << true;
    }
}

void SyncRecordsTest::sameSizeEditWithItsTimePutBackIsAChange() {
    QFETCH(Rewrite, how);
    QFETCH(bool, serverEdits);
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer(QStringLiteral("Notes/a.txt"), Original));
    QVERIFY(f.syncUntilQuiet());
    const QString path = f.local(QStringLiteral("Notes/a.txt"));
    const SyncFiles::FileStamp synced = *SyncFiles::fileStamp(path);

    QVERIFY(rewriteKeepingTime(how, path, EditedHere, f.sandbox.path() + QStringLiteral("/tmp")));
    const SyncFiles::FileStamp edited = *SyncFiles::fileStamp(path);
    QCOMPARE(edited.modified, synced.modified);
    QCOMPARE(edited.size, synced.size);
    if (serverEdits) {
        QVERIFY(f.writeServer(QStringLiteral("Notes/a.txt"), EditedThere));
    }
    QVERIFY(f.syncUntilQuiet());

    // The words typed here survive on both sides (merged, or kept in a conflict copy), and so
    // do the server's.
    const QMap<QString, QByteArray> local = f.localTree();
    QCOMPARE(local, f.serverTree());
    QVERIFY2(treeHolds(local, "THREE"), qPrintable(QStringList(local.keys()).join(u'|')));
    QCOMPARE(treeHolds(local, "SIX"), serverEdits);
    if (serverEdits) {
        QCOMPARE(f.readLocal(QStringLiteral("Notes/a.txt")),
                 QByteArray("one two THREE\nfour five SIX\n"));
    }
}

void SyncRecordsTest::unchangedFileTransfersNothing_data() {
    QTest::addColumn<bool>("fromOlderStore");
    QTest::newRow("touched") << false;
    QTest::newRow("recorded by an older version, without its stamp") << true;
}

void SyncRecordsTest::unchangedFileTransfersNothing() {
    QFETCH(bool, fromOlderStore);
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer(QStringLiteral("Notes/a.txt"), Original));
    QVERIFY(f.writeServer(QStringLiteral("Notes/b.txt"), "bee\n"));
    QVERIFY(f.syncUntilQuiet());
    const QString path = f.local(QStringLiteral("Notes/a.txt"));
    if (fromOlderStore) {
        const QString store = f.controller->persistentStorePath();
        f.quit();
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(store).constData(), &db), SQLITE_OK);
        const int stripped =
            sqlite3_exec(db,
                         "UPDATE ShadowMetadata SET localModified = NULL, localChanged = NULL, "
                         "localSize = NULL, localInode = NULL",
                         nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QCOMPARE(stripped, SQLITE_OK);
        f.launch();
        QVERIFY(!f.record(QStringLiteral("Notes/a.txt"))->localStamp());
    } else {
        QVERIFY(setModified(path, {QDateTime::currentSecsSinceEpoch(), 123456789}));
    }

    f.emulator.clearRequestLog();
    QVERIFY(f.syncAll());
    QCOMPARE(f.transfers(), QStringList());
    // Read once: its stamp is recorded, so the next pass does not read it again.
    QCOMPARE(f.record(QStringLiteral("Notes/a.txt"))->localStamp(), SyncFiles::fileStamp(path));
    QCOMPARE(f.record(QStringLiteral("Notes/b.txt"))->localStamp(),
             SyncFiles::fileStamp(f.local(QStringLiteral("Notes/b.txt"))));

    // A server edit then comes down as it is: nothing here to keep in a copy.
    QVERIFY(f.writeServer(QStringLiteral("Notes/a.txt"), EditedThere));
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.readLocal(QStringLiteral("Notes/a.txt")), EditedThere);
    QCOMPARE(f.conflictCopies(QStringLiteral("Notes")), QStringList());
}

void SyncRecordsTest::damagedStoreIsRebuiltWithoutLoss_data() {
    QTest::addColumn<Damage>("damage");
    QTest::newRow("cut to nothing") << Damage::CutToNothing;
    QTest::newRow("cut in half") << Damage::CutInHalf;
    QTest::newRow("random bytes") << Damage::RandomBytes;
    QTest::newRow("wrong layout") << Damage::WrongLayout;
}

void SyncRecordsTest::damagedStoreIsRebuiltWithoutLoss() {
    QFETCH(Damage, damage);
    SyncFixture f(*m_emulator);
    const QStringList names = {"Kept.txt",        "Sub/Inside.txt",  "EditedHere.txt",
                               "DeletedHere.txt", "EditedThere.txt", "DeletedThere.txt"};
    for (const QString &name : names) {
        QVERIFY(f.writeServer(name, name.toUtf8() + " as synced\n"));
    }
    QVERIFY(f.syncUntilQuiet());
    const QString store = f.controller->persistentStorePath();
    f.quit();
    QVERIFY(damageStore(damage, store));
    QFile damagedFile(store);
    QVERIFY(damagedFile.open(QIODevice::ReadOnly));
    const QByteArray damagedBytes = damagedFile.readAll();
    damagedFile.close();

    // Changes on both sides while the records are lost.
    QVERIFY(f.writeLocal(QStringLiteral("EditedHere.txt"), "EditedHere.txt as typed here\n"));
    QVERIFY(QFile::remove(f.local(QStringLiteral("DeletedHere.txt"))));
    QVERIFY(f.writeServer(QStringLiteral("EditedThere.txt"), "EditedThere.txt as changed there\n"));
    QVERIFY(f.emulator.remove(f.server(QStringLiteral("DeletedThere.txt"))));
    const QList<QByteArray> texts = f.serverTree().values() + f.localTree().values();

    // First start: the store is set aside and rebuilt, and the user is told once.
    f.launch();
    QVERIFY(!f.controller->storeError());
    QCOMPARE(f.presenter.notices.size(), 1);
    const QString notice = f.presenter.notices.first();
    QVERIFY2(notice.startsWith(QStringLiteral("Sync records rebuilt\n")), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("may come back")), qPrintable(notice));
    const QStringList setAside =
        QDir(QFileInfo(store).path())
            .entryList({QStringLiteral("ShadowMetadata.sqlite.damaged-*")});
    QCOMPARE(setAside.size(), 1);
    QVERIFY2(notice.contains(setAside.first()), qPrintable(notice));
    QFile kept(QFileInfo(store).path() + QLatin1Char('/') + setAside.first());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), damagedBytes);

    f.emulator.clearRequestLog();
    QVERIFY(f.syncAll());
    // Equal files are matched by their content hash: nothing moves for them, no copy is made.
    const QStringList moved = movedFiles(f.transfers());
    QVERIFY2(!moved.contains(QStringLiteral("Kept.txt")) &&
                 !moved.contains(QStringLiteral("Sub/Inside.txt")),
             qPrintable(moved.join(u'|')));
    QVERIFY(f.syncUntilQuiet());
    const QMap<QString, QByteArray> local = f.localTree();
    QCOMPARE(local, f.serverTree());
    QCOMPARE(local.value(QStringLiteral("Kept.txt")), QByteArray("Kept.txt as synced\n"));
    QCOMPARE(local.value(QStringLiteral("Sub/Inside.txt")),
             QByteArray("Sub/Inside.txt as synced\n"));
    // Nothing is lost and nothing is deleted for want of a record: every text either side held
    // is on both, the deleted ones come back.
    for (const QByteArray &text : texts) {
        QVERIFY2(treeHolds(local, text), text.constData());
    }
    QVERIFY(local.contains(QStringLiteral("DeletedHere.txt")));
    QVERIFY(local.contains(QStringLiteral("DeletedThere.txt")));
    const QStringList copies = f.conflictCopies() + f.conflictCopies(QStringLiteral("Sub"));

    // Second start: quiet, and nothing more to tell.
    f.quit();
    f.launch();
    f.emulator.clearRequestLog();
    QVERIFY(f.syncAll());
    QCOMPARE(f.transfers(), QStringList());
    QCOMPARE(f.presenter.notices.size(), 1);
    QCOMPARE(f.conflictCopies() + f.conflictCopies(QStringLiteral("Sub")), copies);
    QCOMPARE(f.localTree(), local);
}

void SyncRecordsTest::keychainDamagedWhileLinkedKeepsTheLink() {
    SyncFixture f(*m_emulator);
    const dropbox::Credentials linked = dropbox::TokenStore(f.keychain).load();
    QVERIFY(!linked.accessToken.isEmpty());
    QFile file(f.keychain.filePath());
    QVERIFY(file.resize(file.size() / 2));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray damaged = file.readAll();
    file.close();
    platform::Keychain::takeDamagedFilesFound();

    // Met by whatever reads the keychain next: the file is kept as it is, nothing in it taken
    // for absent, and the user is told once; the client still holds its authorisation.
    platform::Error error;
    QVERIFY(dropbox::TokenStore(f.keychain).load(&error).isEmpty());
    QCOMPARE(error.code(), int(platform::KeychainDamagedError));
    QTRY_COMPARE(f.presenter.notices.size(), 1);
    QVERIFY(f.sync->isLinked());
    QVERIFY(f.writeServer(QStringLiteral("a.txt"), Original));
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.readLocal(QStringLiteral("a.txt")), Original);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), damaged);
    QCOMPARE(f.presenter.notices.size(), 1);
}

void SyncRecordsTest::storeOutOfReachSyncsNothing() {
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer(QStringLiteral("a.txt"), Original));
    QVERIFY(f.syncUntilQuiet());
    const QString store = f.controller->persistentStorePath();
    f.quit();
    // Written by a newer version: not damaged, kept as it is, and without its records nothing
    // may be judged.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(store).constData(), &db), SQLITE_OK);
    const int marked = sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QCOMPARE(marked, SQLITE_OK);
    QVERIFY(f.writeLocal(QStringLiteral("a.txt"), "typed here\n"));
    QVERIFY(f.emulator.remove(f.server(QStringLiteral("a.txt"))));

    f.launch();
    QVERIFY(f.controller->storeError());
    f.emulator.clearRequestLog();
    QVERIFY(f.syncAll());
    QCOMPARE(f.presenter.alerts, QStringList{QStringLiteral("The sync records cannot be opened")});
    QCOMPARE(f.transfers(), QStringList());
    QCOMPARE(f.readLocal(QStringLiteral("a.txt")), QByteArray("typed here\n"));
    QCOMPARE(f.presenter.notices, QStringList());
}

QTEST_GUILESS_MAIN(SyncRecordsTest)
#include "tst_syncrecords.moc"
