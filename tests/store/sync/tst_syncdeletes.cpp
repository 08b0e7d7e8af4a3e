#include "SyncFixture.h"

#include "platform/OperationQueue.h"
#include "store/DeleteLocalPathOperation.h"

#include <QtTest>

// Deletions carried to the other side take only what this device has seen: items another
// device added or changed meanwhile survive on either side, and both trees end equal.
namespace {

// The file's times move on, its bytes stay.
bool touch(const QString &path) {
    QFile file(path);
    const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(later, QFileDevice::FileModificationTime);
}

} // namespace

class SyncDeletesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void folderDeletedOnOneSide_data();
    void folderDeletedOnOneSide();
    void fileChangedOnServerWhileItsDeleteWaits();
    void localCopyOfAFileGoneThereIsReadAsideFromTheLoop_data();
    void localCopyOfAFileGoneThereIsReadAsideFromTheLoop();
    void aFileChangedHereAndDeletedThereLeavesItsTwinAlone();

private:
    std::unique_ptr<DropboxEmulator> m_emulator;
};

void SyncDeletesTest::initTestCase() {
    m_emulator = std::make_unique<DropboxEmulator>();
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
}

void SyncDeletesTest::cleanupTestCase() {
    m_emulator.reset();
}

void SyncDeletesTest::folderDeletedOnOneSide_data() {
    QTest::addColumn<bool>("deletedOnServer");
    QTest::addColumn<QString>("otherChange"); // what the other side did meanwhile
    QTest::addColumn<QStringList>("expectedTree");

    QTest::newRow("local delete") << false << "" << QStringList();
    QTest::newRow("local delete, server added a file")
        << false << "add Notes/new.txt" << QStringList{"Notes/", "Notes/new.txt"};
    QTest::newRow("local delete, server edited a file")
        << false << "edit Notes/Sub/b.txt"
        << QStringList{"Notes/", "Notes/Sub/", "Notes/Sub/b.txt"};
    QTest::newRow("local delete, server added a folder")
        << false << "mkdir Notes/Sub/Later"
        << QStringList{"Notes/", "Notes/Sub/", "Notes/Sub/Later/"};
    QTest::newRow("local delete, server added a file of an unsynced type")
        << false << "add Notes/picture.bin" << QStringList{"Notes/"};
    QTest::newRow("local delete, server made the folder anew")
        << false << "remake Notes" << QStringList{"Notes/"};
    QTest::newRow("server delete") << true << "" << QStringList();
    QTest::newRow("server delete, local added a file")
        << true << "add Notes/new.txt" << QStringList{"Notes/", "Notes/new.txt"};
    QTest::newRow("server delete, local edited a file")
        << true << "edit Notes/Sub/b.txt" << QStringList{"Notes/", "Notes/Sub/", "Notes/Sub/b.txt"};
    QTest::newRow("server delete, local touched a file")
        << true << "touch Notes/Sub/b.txt" << QStringList();
}

void SyncDeletesTest::folderDeletedOnOneSide() {
    QFETCH(bool, deletedOnServer);
    QFETCH(QString, otherChange);
    QFETCH(QStringList, expectedTree);

    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("Notes/a.txt", "a\n"));
    QVERIFY(f.writeServer("Notes/Sub/b.txt", "b\n"));
    QVERIFY(f.writeServer("Other.txt", "other\n"));
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.readLocal("Notes/Sub/b.txt"), QByteArray("b\n"));

    if (deletedOnServer) {
        QVERIFY(f.emulator.remove(f.server("Notes")));
    } else {
        QVERIFY(QDir(f.local("Notes")).removeRecursively());
    }
    const QString action = otherChange.section(u' ', 0, 0);
    const QString name = otherChange.section(u' ', 1);
    const QByteArray text = "written by the other side\n";
    if (action == u"add" || action == u"edit") {
        const QByteArray contents = action == u"edit" ? "b\n" + text : text;
        QVERIFY(deletedOnServer ? f.writeLocal(name, contents) : f.writeServer(name, contents));
    } else if (action == u"touch") {
        QVERIFY(touch(f.local(name)));
    } else if (action == u"remake") {
        QVERIFY(f.emulator.remove(f.server(name)));
        QVERIFY(f.emulator.mkdir(f.server(name)).has_value());
    } else if (action == u"mkdir") {
        QVERIFY(f.emulator.mkdir(f.server(name)).has_value());
    }

    QVERIFY(f.syncUntilQuiet());
    const QMap<QString, QByteArray> local = f.localTree();
    QCOMPARE(local, f.serverTree());
    QStringList expected = expectedTree;
    expected.append("Other.txt");
    std::sort(expected.begin(), expected.end());
    QCOMPARE(local.keys(), expected);
    if ((action == u"add" || action == u"edit") && name.endsWith(u".txt")) {
        QVERIFY2(local.value(name).endsWith(text), local.value(name).constData());
        QCOMPARE(f.controller->stateForPath(f.local(name)), PathStateSynced);
    }
    if (name.endsWith(u".bin")) {
        QCOMPARE(f.emulator.fileContents(f.server(name)), std::optional(text));
    }
    if (expectedTree.isEmpty()) {
        QVERIFY(f.record("Notes") == nullptr);
    } else {
        QCOMPARE(f.controller->stateForPath(f.local("Notes")), PathStateSynced);
    }
    // What was deleted is forgotten; what stays is stable.
    QVERIFY(f.record("Notes/a.txt") == nullptr);
    f.emulator.clearRequestLog();
    QVERIFY(f.syncAll());
    QCOMPARE(f.transfers(), QStringList());
}

// The server file is written after the reconciliation listed it and before its delete arrives:
// the delete is refused by its revision and the server's text comes back down.
void SyncDeletesTest::fileChangedOnServerWhileItsDeleteWaits() {
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("Notes/a.txt", "x\n"));
    QVERIFY(f.syncUntilQuiet());
    QVERIFY(QFile::remove(f.local("Notes/a.txt")));
    QVERIFY(f.emulator.addFault({{"route", "files/delete_v2"}, {"delay_ms", 1500}, {"count", 1}}));
    f.emulator.clearRequestLog();

    QSignalSpy idle(f.sync, &SyncController::syncIdle);
    f.sync->beginFullSync();
    auto notesListed = [&f] {
        for (const QJsonObject &request : f.emulator.requestLog()) {
            if (request.value("route").toString() == u"files/list_folder" &&
                request.value("path").toString().compare(f.server("Notes"), Qt::CaseInsensitive) ==
                    0) {
                return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(notesListed(), 10000);
    QVERIFY(f.writeServer("Notes/a.txt", "x\ntheirs\n"));
    QVERIFY(idle.wait(20000));

    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.readServer("Notes/a.txt"), QByteArray("x\ntheirs\n"));
    QCOMPARE(f.readLocal("Notes/a.txt"), QByteArray("x\ntheirs\n"));
    QCOMPARE(f.controller->stateForPath(f.local("Notes/a.txt")), PathStateSynced);
}

void SyncDeletesTest::localCopyOfAFileGoneThereIsReadAsideFromTheLoop_data() {
    QTest::addColumn<QString>("change"); // made to the local copy since its last sync
    QTest::addColumn<bool>("kept");
    QTest::newRow("touched") << "touch" << false;
    QTest::newRow("rewritten with other bytes of the same size") << "rewrite" << true;
    QTest::newRow("written after it was read, before it goes") << "write after read" << true;
}

// A file gone there whose local copy has another stamp than the one recorded, at the size of its
// synced version: only its bytes tell whether it is unchanged and may go. They are read while the
// loop goes on, and a file written after they were read counts as changed. The workers are held
// until the loop has been seen turning, so that nothing here depends on how fast they read.
void SyncDeletesTest::localCopyOfAFileGoneThereIsReadAsideFromTheLoop() {
    QFETCH(QString, change);
    QFETCH(bool, kept);
    SyncFixture f(*m_emulator);
    const QByteArray synced = QByteArray("A line of the synced version.\n").repeated(4096);
    QByteArray mine = synced;
    mine[0] = 'a';
    QVERIFY(f.writeServer("Notes/a.txt", synced));
    QVERIFY(f.syncUntilQuiet());
    QVERIFY(f.emulator.remove(f.server("Notes/a.txt")));
    const QString path = f.local("Notes/a.txt");
    if (change == u"rewrite")
        QVERIFY(f.writeLocal("Notes/a.txt", mine));
    else
        QVERIFY(touch(path));

    QThreadPool *workers = QThreadPool::globalInstance();
    const int workerCount = workers->maxThreadCount();
    QSemaphore gate;
    for (int i = 0; i < workerCount; ++i)
        workers->start([&gate] { gate.acquire(); });
    auto openGate = qScopeGuard([&gate, workerCount] { gate.release(workerCount); });

    QPointer<DeleteLocalPathOperation> operation = new DeleteLocalPathOperation(path, std::nullopt);
    operation->setSyncController(f.sync);
    QSignalSpy finished(operation, &platform::Operation::finished);
    f.sync->deleteOperationQueue()->addOperation(operation);
    while (operation && !operation->isExecuting() && !operation->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Back on the loop with the file still being judged.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QVERIFY(operation && !operation->isFinished());
    openGate.dismiss();
    gate.release(workerCount);
    if (change == u"write after read") {
        // The bytes are read; what they told reaches the loop only after this write.
        QVERIFY(workers->waitForDone(10000));
        QVERIFY(f.writeLocal("Notes/a.txt", mine));
    }
    QVERIFY(finished.wait(10000));

    QCOMPARE(QFileInfo::exists(path), kept);
    if (kept)
        QCOMPARE(f.readLocal("Notes/a.txt"), mine);
    QVERIFY(f.record("Notes/a.txt") == nullptr);
}

// A document changed here and deleted there, whose synced text another document has held all
// along: the change stays in the document deleted there, which goes up again, and the other
// document keeps its text on both sides.
void SyncDeletesTest::aFileChangedHereAndDeletedThereLeavesItsTwinAlone() {
    SyncFixture f(*m_emulator);
    const QByteArray text = "The same text.\n";
    QVERIFY(f.writeServer("Archive/Twin.txt", text));
    QVERIFY(f.writeServer("Notes/Other.txt", "Something else.\n"));
    // A second later, as a document written afterwards would be.
    const qint64 written = QDateTime::currentSecsSinceEpoch();
    QTRY_VERIFY(QDateTime::currentSecsSinceEpoch() > written);
    QVERIFY(f.writeServer("Notes/a.txt", text));
    QVERIFY(f.syncUntilQuiet());
    const QByteArray mine = text + "Mine.\n";
    QVERIFY(f.writeLocal("Notes/a.txt", mine));
    QVERIFY(f.emulator.remove(f.server("Notes/a.txt")));

    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.readLocal("Archive/Twin.txt"), text);
    QCOMPARE(f.readServer("Archive/Twin.txt"), text);
    QCOMPARE(f.readLocal("Notes/a.txt"), mine);
    QCOMPARE(f.readServer("Notes/a.txt"), mine);
}

QTEST_GUILESS_MAIN(SyncDeletesTest)
#include "tst_syncdeletes.moc"
