#include "SyncFixture.h"

#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "store/GetPathOperation.h"
#include "store/SyncFiles.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

QByteArray folderMark() {
    return QByteArrayLiteral("<folder>");
}

// The state of one name on one side: its text, "<folder>" or "<missing>".
QByteArray localState(const SyncFixture &f, const QString &relative) {
    const QFileInfo info(f.local(relative));
    if (info.isDir()) {
        return folderMark();
    }
    return f.readLocal(relative);
}

QByteArray serverState(SyncFixture &f, const QString &relative) {
    const QMap<QString, QByteArray> tree = f.serverTree();
    if (tree.contains(relative + QLatin1Char('/'))) {
        return folderMark();
    }
    return tree.value(relative, QByteArrayLiteral("<missing>"));
}

void applyChange(SyncFixture &f, bool serverSide, const QString &action, const QByteArray &text) {
    const QString name = QStringLiteral("Notes/a.txt");
    if (action == u"edit") {
        QVERIFY(serverSide ? f.writeServer(name, text) : f.writeLocal(name, text));
    } else if (action == u"delete") {
        QVERIFY(serverSide ? f.emulator.remove(f.server(name)) : QFile::remove(f.local(name)));
    } else if (action == u"folder") {
        if (serverSide) {
            QVERIFY(f.emulator.remove(f.server(name)));
            QVERIFY(f.emulator.mkdir(f.server(name)).has_value());
        } else {
            QVERIFY(QFile::remove(f.local(name)));
            QVERIFY(QDir().mkpath(f.local(name)));
        }
    }
}

} // namespace

class SyncTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void firstSyncBringsBothSidesTogether();
    void unchangedTreeCostsOnlyListings();
    void longListingsAreReadToTheEnd();
    void anEmptyServerListingDeletesNothingHere();
    void changesOnEitherSide_data();
    void changesOnEitherSide();
    void routeFailuresLeaveThePathInError_data();
    void routeFailuresLeaveThePathInError();
    void failedDownloadNeverSendsItsPlaceholder_data();
    void failedDownloadNeverSendsItsPlaceholder();
    void uploadRecordsTheUploadsOwnReply();
    void serverEditDuringAnUploadIsKept();
    void localTextWithoutBaseIsKept_data();
    void localTextWithoutBaseIsKept();
    void syncEndsWhileDownloadsRun_data();
    void syncEndsWhileDownloadsRun();
    void failingFolderEndsTheFullSync();
    void fullSyncWalksTheTreeOnce();
    void unreadableServerFolderShowsItsParent();
    void aFolderIsQueuedOnce();
    void nextFolderIsListedWhileTheRunningOneDownloads_data();
    void nextFolderIsListedWhileTheRunningOneDownloads();
    void syncRefusedWhileNotLinked();
    void loginOutcome();
    void serverNamesBecomePathsOnlyInsideTheRoot_data();
    void serverNamesBecomePathsOnlyInsideTheRoot();
    void mergeOfThreeTexts_data();
    void mergeOfThreeTexts();

private:
    std::unique_ptr<DropboxEmulator> m_emulator;
};

void SyncTest::initTestCase() {
    m_emulator = std::make_unique<DropboxEmulator>();
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
}

void SyncTest::cleanupTestCase() {
    m_emulator.reset();
}

void SyncTest::firstSyncBringsBothSidesTogether() {
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("Server.txt", "from the server\n"));
    QVERIFY(f.writeServer("Both/Shared.txt", "server text\n"));
    QVERIFY(f.emulator.mkdir(f.server("Empty")).has_value());
    QVERIFY(f.writeServer("Ignored.bin", "not a synced type"));
    QVERIFY(f.writeLocal("Local.txt", "from here\n"));
    QVERIFY(f.writeLocal("Both/Shared.txt", "local text\n"));
    QVERIFY(f.writeLocal("Mine/Deep.txt", "deep\n"));

    QVERIFY(f.syncUntilQuiet());

    QCOMPARE(f.localTree(), f.serverTree());
    QCOMPARE(f.readLocal("Server.txt"), QByteArray("from the server\n"));
    QCOMPARE(f.readServer("Mine/Deep.txt"), QByteArray("deep\n"));
    QVERIFY(!QFile::exists(f.local("Ignored.bin")));
    // No base to merge with: the server's text wins and the local one is kept beside it.
    QCOMPARE(f.readLocal("Both/Shared.txt"), QByteArray("server text\n"));
    const QStringList copies = f.conflictCopies("Both");
    QCOMPARE(copies.size(), 1);
    QCOMPARE(f.readLocal("Both/" + copies.first()), QByteArray("local text\n"));

    const ShadowMetadata *record = f.record("Server.txt");
    QVERIFY(record != nullptr);
    QCOMPARE(f.controller->stateForPath(f.local("Server.txt")), PathStateSynced);
    QCOMPARE(record->lastSyncText(), QStringLiteral("from the server\n"));
    QVERIFY(SyncFiles::hasModificationDate(f.local("Server.txt"), record->lastSyncDate()));
    const ShadowMetadata *folder = f.record("Empty");
    QVERIFY(folder != nullptr && folder->lastSyncIsDirectory() && !folder->lastSyncID().isEmpty());
}

void SyncTest::unchangedTreeCostsOnlyListings() {
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("a.txt", "a"));
    QVERIFY(f.writeServer("One/b.txt", "b"));
    QVERIFY(f.writeLocal("Two/c.txt", "c"));
    QVERIFY(f.syncUntilQuiet());

    f.emulator.clearRequestLog();
    QVERIFY(f.syncAll());
    QStringList routes;
    for (const QJsonObject &request : f.emulator.requestLog()) {
        routes.append(request.value("route").toString() + ' ' + request.value("path").toString());
    }
    routes.sort();
    const QStringList expected = {
        "files/get_metadata /Pennrow",     "files/get_metadata /Pennrow/One",
        "files/get_metadata /Pennrow/Two", "files/list_folder /Pennrow",
        "files/list_folder /Pennrow/One",  "files/list_folder /Pennrow/Two",
    };
    QCOMPARE(routes, expected);
}

void SyncTest::anEmptyServerListingDeletesNothingHere() {
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("Notes/a.txt", "kept\n"));
    QVERIFY(f.syncUntilQuiet());
    // The server's folder comes back empty: that may be a server's slip, so nothing goes here.
    QVERIFY(f.emulator.remove(f.server("Notes/a.txt")));
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.readLocal("Notes/a.txt"), QByteArray("kept\n"));
    QCOMPARE(f.readServer("Notes/a.txt"), QByteArray("<missing>"));
    // A change here still goes up.
    QVERIFY(f.writeLocal("Notes/a.txt", "kept\nand changed\n"));
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.readServer("Notes/a.txt"), QByteArray("kept\nand changed\n"));
}

void SyncTest::longListingsAreReadToTheEnd() {
    SyncFixture f(*m_emulator);
    QVERIFY(f.emulator.setConfig({{"page_size", 2}}));
    for (int i = 0; i < 7; ++i) {
        QVERIFY(f.writeServer(QStringLiteral("file %1.txt").arg(i), QByteArray::number(i)));
    }
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.localTree(), f.serverTree());
    // Nothing beyond the first page is taken for deleted: a second pass changes nothing.
    f.emulator.clearRequestLog();
    QVERIFY(f.syncAll());
    QCOMPARE(f.transfers(), QStringList());
    QCOMPARE(f.serverTree().size(), 7);
}

void SyncTest::changesOnEitherSide_data() {
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QString>("localAction");
    QTest::addColumn<QByteArray>("localText");
    QTest::addColumn<QString>("serverAction");
    QTest::addColumn<QByteArray>("serverText");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArray>("conflictCopy");

    const QByteArray lines = "alpha line\nbeta line\ngamma line\ndelta line\nepsilon line\n";
    QTest::newRow("local edit") << QByteArray("one\n") << "edit" << QByteArray("one\ntwo\n")
                                << "keep" << QByteArray() << QByteArray("one\ntwo\n")
                                << QByteArray();
    QTest::newRow("server edit") << QByteArray("one\n") << "keep" << QByteArray() << "edit"
                                 << QByteArray("one\nthree\n") << QByteArray("one\nthree\n")
                                 << QByteArray();
    QTest::newRow("disjoint edits merge")
        << lines << "edit"
        << QByteArray("ALPHA line\nbeta line\ngamma line\ndelta line\nepsilon line\n") << "edit"
        << QByteArray("alpha line\nbeta line\ngamma line\ndelta line\nEPSILON line\n")
        << QByteArray("ALPHA line\nbeta line\ngamma line\ndelta line\nEPSILON line\n")
        << QByteArray();
    QTest::newRow("same region keeps a copy")
        << QByteArray("Dear Sam,\nthe meeting is on Monday at the old hall.\nYours\n") << "edit"
        << QByteArray("Dear Sam,\nthe party is on Friday in my garden, bring drinks.\nYours\n")
        << "edit" << QByteArray("Dear Sam,\nthe concert was cancelled for good.\nYours\n")
        << QByteArray("Dear Sam,\nthe concert was cancelled for good.\nYours\n")
        << QByteArray("Dear Sam,\nthe party is on Friday in my garden, bring drinks.\nYours\n");
    QTest::newRow("local delete") << QByteArray("x\n") << "delete" << QByteArray() << "keep"
                                  << QByteArray() << QByteArray("<missing>") << QByteArray();
    QTest::newRow("server delete") << QByteArray("x\n") << "keep" << QByteArray() << "delete"
                                   << QByteArray() << QByteArray("<missing>") << QByteArray();
    QTest::newRow("both delete") << QByteArray("x\n") << "delete" << QByteArray() << "delete"
                                 << QByteArray() << QByteArray("<missing>") << QByteArray();
    QTest::newRow("server delete of a changed file")
        << QByteArray("x\n") << "edit" << QByteArray("x\nmine\n") << "delete" << QByteArray()
        << QByteArray("x\nmine\n") << QByteArray();
    QTest::newRow("local delete of a file changed on the server")
        << QByteArray("x\n") << "delete" << QByteArray() << "edit" << QByteArray("x\ntheirs\n")
        << QByteArray("x\ntheirs\n") << QByteArray();
    QTest::newRow("server makes it a folder")
        << QByteArray("x\n") << "keep" << QByteArray() << "folder" << QByteArray() << folderMark()
        << QByteArray();
    QTest::newRow("server makes a changed file a folder")
        << QByteArray("x\n") << "edit" << QByteArray("x\nmine\n") << "folder" << QByteArray()
        << folderMark() << QByteArray("x\nmine\n");
    QTest::newRow("local makes it a folder")
        << QByteArray("x\n") << "folder" << QByteArray() << "keep" << QByteArray() << folderMark()
        << QByteArray();
}

void SyncTest::changesOnEitherSide() {
    QFETCH(QByteArray, base);
    QFETCH(QString, localAction);
    QFETCH(QByteArray, localText);
    QFETCH(QString, serverAction);
    QFETCH(QByteArray, serverText);
    QFETCH(QByteArray, expected);
    QFETCH(QByteArray, conflictCopy);

    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("Notes/a.txt", base));
    // A neighbour keeps the listing from ever being empty (an empty one deletes nothing here).
    QVERIFY(f.writeServer("Notes/neighbour.txt", "stays\n"));
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.readLocal("Notes/a.txt"), base);

    applyChange(f, false, localAction, localText);
    applyChange(f, true, serverAction, serverText);
    QVERIFY(f.syncUntilQuiet());

    QCOMPARE(f.localTree(), f.serverTree());
    QCOMPARE(localState(f, "Notes/a.txt"), expected);
    QCOMPARE(serverState(f, "Notes/a.txt"), expected);
    const QStringList copies = f.conflictCopies("Notes");
    if (conflictCopy.isEmpty()) {
        QCOMPARE(copies, QStringList());
    } else {
        QCOMPARE(copies.size(), 1);
        QCOMPARE(f.readLocal("Notes/" + copies.first()), conflictCopy);
    }
    if (expected == folderMark()) {
        const ShadowMetadata *record = f.record("Notes/a.txt");
        QVERIFY(record != nullptr && record->lastSyncIsDirectory());
    } else if (expected != "<missing>") {
        const ShadowMetadata *record = f.record("Notes/a.txt");
        QVERIFY(record != nullptr);
        QCOMPARE(record->lastSyncText().toUtf8(), expected);
        QCOMPARE(f.controller->stateForPath(f.local("Notes/a.txt")), PathStateSynced);
    } else {
        QCOMPARE(f.controller->stateForPath(f.local("Notes/a.txt")), PathStateLocal);
    }
    // And it stays so.
    f.emulator.clearRequestLog();
    QVERIFY(f.syncAll());
    QCOMPARE(f.transfers(), QStringList());
}

void SyncTest::routeFailuresLeaveThePathInError_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<QString>("tag");
    const QByteArray upload = R"({".tag":"path","reason":{".tag":"%1"},"upload_session_id":"pid"})";
    for (const char *reason : {"insufficient_space", "no_write_permission", "disallowed_name"}) {
        QTest::newRow(reason) << "files/upload" << QByteArray(upload).replace("%1", reason)
                              << QString::fromLatin1(reason);
    }
    QTest::newRow("delete path_write")
        << "files/delete_v2"
        << QByteArray(R"({".tag":"path_write","path_write":{".tag":"no_write_permission"}})")
        << "no_write_permission";
}

void SyncTest::routeFailuresLeaveThePathInError() {
    QFETCH(QString, route);
    QFETCH(QByteArray, error);
    QFETCH(QString, tag);

    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("keep.txt", "server\n"));
    QVERIFY(f.syncUntilQuiet());
    if (route == u"files/upload") {
        QVERIFY(f.writeLocal("keep.txt", "local edit\n"));
    } else {
        QVERIFY(QFile::remove(f.local("keep.txt")));
    }
    QVERIFY(f.emulator.addFault({{"route", route},
                                 {"status", 409},
                                 {"count", 10},
                                 {"error", QJsonDocument::fromJson(error).object()}}));
    QVERIFY(f.syncAll());
    QCOMPARE(f.readServer("keep.txt"), QByteArray("server\n"));
    if (route == u"files/upload") {
        QCOMPARE(f.controller->stateForPath(f.local("keep.txt")), PathStateError);
        QVERIFY2(f.controller->errorForPath(f.local("keep.txt")).description().contains(tag),
                 qPrintable(f.controller->errorForPath(f.local("keep.txt")).description()));
    } else {
        const ShadowMetadata *record = f.record("keep.txt");
        QVERIFY(record != nullptr);
        QCOMPARE(record->pathState(), PathStateError);
        QVERIFY(record->pathError().description().contains(tag));
    }
    // The folder shows that something inside failed.
    QCOMPARE(f.controller->stateForPath(f.root()), PathStateError);
}

void SyncTest::failedDownloadNeverSendsItsPlaceholder_data() {
    QTest::addColumn<bool>("serverDeletesIt");
    QTest::newRow("server file stays") << false;
    QTest::newRow("server file deleted") << true;
}

void SyncTest::failedDownloadNeverSendsItsPlaceholder() {
    QFETCH(bool, serverDeletesIt);
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("neighbour.txt", "keeps the listing from being empty\n"));
    QVERIFY(f.syncUntilQuiet());
    QVERIFY(f.writeServer("new.txt", "the server's words\n"));
    QVERIFY(f.emulator.addFault({{"route", "files/download"}, {"status", 500}, {"count", 4}}));
    QVERIFY(f.syncAll());
    QCOMPARE(f.readLocal("new.txt"), QByteArray());
    QCOMPARE(f.controller->stateForPath(f.local("new.txt")), PathStateTemporaryPlaceholder);
    QVERIFY(!f.controller->errorForPath(f.local("new.txt")).isNull());

    if (serverDeletesIt) {
        QVERIFY(f.emulator.remove(f.server("new.txt")));
    }
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.localTree(), f.serverTree());
    if (serverDeletesIt) {
        QVERIFY(!QFile::exists(f.local("new.txt")));
        QCOMPARE(f.readServer("new.txt"), QByteArray("<missing>"));
    } else {
        QCOMPARE(f.readServer("new.txt"), QByteArray("the server's words\n"));
        QCOMPARE(f.readLocal("new.txt"), QByteArray("the server's words\n"));
    }
}

void SyncTest::uploadRecordsTheUploadsOwnReply() {
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeLocal("a.txt", "first\n"));
    QVERIFY(f.syncUntilQuiet());
    const std::optional<QByteArray> hash = [&]() -> std::optional<QByteArray> {
        for (const QJsonObject &entry : f.emulator.tree()) {
            if (entry.value("path_lower").toString() == u"/pennrow/a.txt") {
                return entry.value("content_hash").toString().toLatin1();
            }
        }
        return std::nullopt;
    }();
    QVERIFY(hash.has_value());
    QCOMPARE(f.record("a.txt")->lastSyncHash().toLatin1(), *hash);
    QCOMPARE(f.record("a.txt")->lastSyncText(), QStringLiteral("first\n"));
    QVERIFY(SyncFiles::hasModificationDate(f.local("a.txt"), f.record("a.txt")->lastSyncDate()));
}

void SyncTest::serverEditDuringAnUploadIsKept() {
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("a.txt", "first line\nsecond line\nthird line\n"));
    QVERIFY(f.syncUntilQuiet());
    QVERIFY(f.writeLocal("a.txt", "first line\nsecond line\nthird line\nmine\n"));
    QVERIFY(f.emulator.addFault({{"route", "files/upload"}, {"delay_ms", 800}, {"count", 1}}));
    QSignalSpy idle(f.sync, &SyncController::syncIdle);
    f.sync->beginFullSync();
    QVERIFY(QTest::qWaitFor(
        [&] { return f.controller->pathActivityForPath(f.local("a.txt")) == PathActivitySending; },
        5000));
    QVERIFY(f.writeServer("a.txt", "theirs\nfirst line\nsecond line\nthird line\n"));
    QVERIFY(idle.wait(20000));
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.localTree(), f.serverTree());
    QCOMPARE(f.readServer("a.txt"),
             QByteArray("theirs\nfirst line\nsecond line\nthird line\nmine\n"));
}

void SyncTest::localTextWithoutBaseIsKept_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("placeholder typed into") << "placeholder";
    QTest::newRow("local file that is not text") << "binary";
}

void SyncTest::localTextWithoutBaseIsKept() {
    QFETCH(QString, kind);
    SyncFixture f(*m_emulator);
    QByteArray local;
    if (kind == u"placeholder") {
        QVERIFY(f.writeServer("a.txt", "server words\n"));
        QVERIFY(f.emulator.addFault({{"route", "files/download"}, {"status", 500}, {"count", 4}}));
        QVERIFY(f.syncAll());
        QCOMPARE(f.controller->stateForPath(f.local("a.txt")), PathStateTemporaryPlaceholder);
        local = "typed into the empty file\n";
    } else {
        QVERIFY(f.writeServer("a.txt", "old words\n"));
        QVERIFY(f.syncUntilQuiet());
        QVERIFY(f.writeServer("a.txt", "server words\n"));
        local = QByteArray::fromHex("fffe0062696e00617279009f"); // NUL bytes, not UTF-8
    }
    QVERIFY(f.writeLocal("a.txt", local));
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.localTree(), f.serverTree());
    QCOMPARE(f.readLocal("a.txt"), QByteArray("server words\n"));
    const QStringList copies = f.conflictCopies();
    QCOMPARE(copies.size(), 1);
    QCOMPARE(f.readLocal(copies.first()), local);
}

void SyncTest::syncEndsWhileDownloadsRun_data() {
    QTest::addColumn<bool>("unlink");
    QTest::newRow("account unlinked") << true;
    QTest::newRow("path controller goes away") << false;
}

void SyncTest::syncEndsWhileDownloadsRun() {
    QFETCH(bool, unlink);
    SyncFixture f(*m_emulator);
    for (int i = 0; i < 6; ++i) {
        QVERIFY(f.writeServer(QStringLiteral("Slow/%1.txt").arg(i), "text\n"));
    }
    QVERIFY(f.emulator.addFault({{"route", "files/download"}, {"delay_ms", 600}, {"count", 20}}));
    QSignalSpy idle(f.sync, &SyncController::syncIdle);
    const int busy = f.emulator.requestsInFlight();
    f.sync->beginFullSync();
    QVERIFY(QTest::qWaitFor([&] { return f.emulator.requestsInFlight() > busy; }, 10000));
    QVERIFY(f.sync->isSyncInProgress());
    const QString root = f.root();
    if (unlink) {
        f.sync->unlink(false);
        // Whoever waits for the sync to end hears of it.
        QVERIFY(idle.wait(10000));
        QVERIFY(!f.sync->isSyncInProgress());
    } else {
        f.controller.reset();
    }
    // The slow replies arrive now, for operations whose sync is over: they write nothing.
    QVERIFY(f.emulator.waitUntilQuiet());
    for (int i = 0; i < 6; ++i) {
        const QString path = root + QStringLiteral("/Slow/%1.txt").arg(i);
        QVERIFY2(!QFileInfo(path).exists() || QFileInfo(path).size() == 0, qPrintable(path));
        if (unlink) {
            QCOMPARE(f.controller->stateForPath(path), PathStateLocal);
        }
    }
    if (unlink) {
        QVERIFY(f.controller->shadowMetadataForLocalPath(f.root(), false) == nullptr);
        QCOMPARE(idle.count(), 1);
    }
}

void SyncTest::failingFolderEndsTheFullSync() {
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("A/a.txt", "a"));
    QVERIFY(f.writeServer("A/B/b.txt", "b"));
    QVERIFY(f.syncUntilQuiet());
    QVERIFY(f.emulator.addFault({{"route", "files/get_metadata"}, {"status", 503}, {"count", -1}}));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(f.syncAll(60000));
    QVERIFY(timer.elapsed() < 30000);
    // A passing failure shows nothing else and keeps the folder in error.
    QCOMPARE(f.presenter.shownFolders, QStringList());
    QCOMPARE(f.controller->stateForPath(f.local("A")), PathStateError);
    QVERIFY(f.emulator.clearFaults());
}

void SyncTest::fullSyncWalksTheTreeOnce() {
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("A/A1/x.txt", "x"));
    QVERIFY(f.writeServer("B/y.txt", "y"));
    QVERIFY(f.syncUntilQuiet());
    f.presenter.progressMessages.clear();
    QVERIFY(f.syncAll());
    const QString rootName = QFileInfo(f.root()).fileName();
    QCOMPARE(f.presenter.progressMessages,
             QStringList({'"' + rootName + '"', "\"A\"", "\"B\"", "\"A1\""}));
    QVERIFY(!f.presenter.progressShown);
    QVERIFY(!f.sync->isSyncInProgress());
    QVERIFY(!f.sync->isNetworkActivityIndicatorVisible());
}

void SyncTest::unreadableServerFolderShowsItsParent() {
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("A/a.txt", "a"));
    QVERIFY(f.syncUntilQuiet());
    QVERIFY(f.writeServer("new.txt", "picked up by the parent"));
    const QJsonObject restricted{{".tag", "path"},
                                 {"path", QJsonObject{{".tag", "restricted_content"}}}};
    QVERIFY(f.emulator.addFault(
        {{"route", "files/get_metadata"}, {"status", 409}, {"count", 1}, {"error", restricted}}));
    QVERIFY(f.syncFolder("A"));
    QCOMPARE(f.presenter.shownFolders, QStringList{f.root()});
    QCOMPARE(f.readLocal("new.txt"), QByteArray("picked up by the parent"));
}

void SyncTest::aFolderIsQueuedOnce() {
    SyncFixture f(*m_emulator);
    QSignalSpy idle(f.sync, &SyncController::syncIdle);
    f.sync->enqueueFolderSyncPathOperationRequest(f.root());
    f.sync->enqueueFolderSyncPathOperationRequest(f.root() + "/");
    QCOMPARE(f.sync->folderSyncPathOperationOperationQueue()->operationCount(), 1);
    QVERIFY(f.sync->isNetworkActivityIndicatorVisible());
    QVERIFY(idle.wait(10000));
    QVERIFY(!f.sync->isSyncInProgress());
    f.sync->enqueueFolderSyncPathOperationRequest(f.root());
    QCOMPARE(f.sync->folderSyncPathOperationOperationQueue()->operationCount(), 1);
    QVERIFY(idle.wait(10000));
}

void SyncTest::nextFolderIsListedWhileTheRunningOneDownloads_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("listedEarly"); // before the first folder's download came
    QTest::newRow("a folder beside the running one") << "A"
                                                     << "B" << true;
    // The running folder's work may change what the other one lists: it waits for its own pass.
    QTest::newRow("a folder inside the running one") << "A"
                                                     << "A/Sub" << false;
    QTest::newRow("the folder that holds the running one") << "A/Sub"
                                                           << "A" << false;
}

// The folder next in the queue asks for its entry and listing while the folder before it still
// downloads, so that its pass need not wait for those round trips; its pass then works from them.
void SyncTest::nextFolderIsListedWhileTheRunningOneDownloads() {
    QFETCH(QString, first);
    QFETCH(QString, next);
    QFETCH(bool, listedEarly);
    SyncFixture f(*m_emulator);
    for (const QString folder : {"A", "A/Sub", "B"}) {
        QVERIFY(f.writeServer(folder + "/in " + QFileInfo(folder).fileName() + ".txt", "text\n"));
    }
    const QString slowFile = f.server(first + "/in " + QFileInfo(first).fileName() + ".txt");
    QVERIFY(f.emulator.addFault({{"route", "files/download"}, {"delay_ms", 800}, {"count", 1}}));
    f.emulator.clearRequestLog();
    QSignalSpy idle(f.sync, &SyncController::syncIdle);
    f.sync->enqueueFolderSyncPathOperationRequest(f.local(first));
    f.sync->enqueueFolderSyncPathOperationRequest(f.local(next));
    QVERIFY(idle.wait(20000));

    // The log is in the order the replies went out.
    int downloaded = -1;
    int listed = -1;
    const QList<QJsonObject> log = f.emulator.requestLog();
    for (int i = 0; i < log.size(); ++i) {
        const QString route = log[i].value("route").toString();
        const QString path = log[i].value("path").toString();
        if (route == u"files/download" && path.compare(slowFile, Qt::CaseInsensitive) == 0) {
            downloaded = i;
        } else if (route == u"files/list_folder" && listed < 0 &&
                   path.compare(f.server(next), Qt::CaseInsensitive) == 0) {
            listed = i;
        }
    }
    QVERIFY(downloaded >= 0 && listed >= 0);
    QCOMPARE(listed < downloaded, listedEarly);
    // Each pass worked from a listing of its own folder: both folders came down whole.
    for (const QString &folder : {first, next}) {
        const QString name = folder + "/in " + QFileInfo(folder).fileName() + ".txt";
        QCOMPARE(f.readLocal(name), QByteArray("text\n"));
        QCOMPARE(f.controller->stateForPath(f.local(name)), PathStateSynced);
    }
}

void SyncTest::loginOutcome() {
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("Sub/a.txt", "a"));
    QStringList posted;
    QObject observer;
    for (const QString &name :
         {PathControllerLinkedNotification, PathControllerLinkFailedNotification}) {
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, name, f.controller.get(),
            [&](const platform::Notification &notification) { posted.append(notification.name); });
    }
    QSignalSpy idle(f.sync, &SyncController::syncIdle);
    f.sync->loginSuccess();
    QCOMPARE(posted, QStringList{PathControllerLinkedNotification});
    QVERIFY(idle.wait(10000));
    // A silent full sync: no progress alert, no folder named.
    QVERIFY(!f.presenter.progressShown);
    QVERIFY(f.presenter.progressMessages.isEmpty());
    // The root only: its new subfolder is made, its contents wait for its own reconciliation.
    QVERIFY(QFileInfo(f.local("Sub")).isDir());
    QVERIFY(!QFile::exists(f.local("Sub/a.txt")));

    f.sync->loginFailed();
    QCOMPARE(posted.last(), PathControllerLinkFailedNotification);
}

void SyncTest::syncRefusedWhileNotLinked() {
    SyncFixture f(*m_emulator, false);
    QVERIFY(!f.sync->isLinked());
    f.sync->beginFullSync();
    QCOMPARE(f.presenter.alerts, QStringList{"Dropbox isn't linked"});
    QVERIFY(!f.sync->isSyncInProgress());
    f.sync->enqueueFolderSyncPathOperationRequest(f.root());
    QVERIFY(!f.sync->isSyncInProgress());
}

void SyncTest::serverNamesBecomePathsOnlyInsideTheRoot_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "/r/Notes"
                           << "a.txt" << true;
    QTest::newRow("empty") << "/r/Notes"
                           << "" << false;
    QTest::newRow("dot") << "/r/Notes"
                         << "." << false;
    QTest::newRow("dot dot") << "/r/Notes"
                             << ".." << false;
    QTest::newRow("slash") << "/r/Notes"
                           << "a/b.txt" << false;
    QTest::newRow("root slash") << "/r"
                                << "/" << false;
    QTest::newRow("nul") << "/r/Notes" << QString("a") + QChar(0) + "b.txt" << false;
    QTest::newRow("folder outside") << "/r2"
                                    << "a.txt" << false;
    QTest::newRow("folder climbing out") << "/r/../etc"
                                         << "passwd.txt" << false;
}

void SyncTest::serverNamesBecomePathsOnlyInsideTheRoot() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(!SyncFiles::childPath(folder, name, "/r").isNull(), accepted);
}

void SyncTest::mergeOfThreeTexts_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("merged");
    QTest::addColumn<bool>("conflict");

    QTest::newRow("unchanged local") << "one\ntwo\n"
                                     << "one\ntwo\n"
                                     << "one\n2\n"
                                     << "one\n2\n"
                                     << false;
    QTest::newRow("disjoint edits") << "first line here\nmiddle stays\nlast line here\n"
                                    << "FIRST line here\nmiddle stays\nlast line here\n"
                                    << "first line here\nmiddle stays\nlast LINE here\n"
                                    << "FIRST line here\nmiddle stays\nlast LINE here\n"
                                    << false;
    QTest::newRow("same region") << "We meet on Monday at noon in the old hall.\n"
                                 << "We meet on Friday evening at my house for dinner.\n"
                                 << "The meeting is cancelled, nobody can come.\n"
                                 << "The meeting is cancelled, nobody can come.\n"
                                 << true;
    QTest::newRow("no base, texts differ") << QString() << "mine\n"
                                           << "theirs\n"
                                           << "theirs\n"
                                           << true;
    QTest::newRow("no base, same text") << QString() << "same\n"
                                        << "same\n"
                                        << "same\n"
                                        << false;
    QTest::newRow("no base, empty local") << QString() << ""
                                          << "theirs\n"
                                          << "theirs\n"
                                          << false;
    // Both wrote into an empty file: no order of the two is right.
    QTest::newRow("base empty") << ""
                                << "mine\n"
                                << "theirs\n"
                                << "theirs\n"
                                << true;
    // A change that would be placed over text the other side rewrote.
    QTest::newRow("local rewrite over a server edit") << "old words\n"
                                                      << "entirely new local text\n"
                                                      << "server words\n"
                                                      << "server words\n"
                                                      << true;
    // Deleted here, rewritten on the server: a fuzzy merge took the untouched lines above along.
    QTest::newRow("line deleted locally, replaced on the server")
        << "are\nlantern winter\nquietly winter\nwinter window winter\nletter remembered\nit\n"
           "from it this\non window as\nremembered and\nthey\n"
        << "are\nlantern winter\nquietly winter\nletter remembered\nit\nfrom it this\n"
           "on window as\nremembered and\nthey\n"
        << "are\nlantern winter\nquietly winter\nthis remembered the\nfrom a\nit on\nat\n"
           "for on\nwas it\nletter remembered\nit\nfrom it this\non window as\n"
           "remembered and\nthey\n"
        << "are\nlantern winter\nquietly winter\nthis remembered the\nfrom a\nit on\nat\n"
           "for on\nwas it\nletter remembered\nit\nfrom it this\non window as\n"
           "remembered and\nthey\n"
        << true;
}

void SyncTest::mergeOfThreeTexts() {
    QFETCH(QString, base);
    QFETCH(QString, local);
    QFETCH(QString, server);
    QFETCH(QString, merged);
    QFETCH(bool, conflict);
    const GetPathOperation::MergeOutcome outcome =
        GetPathOperation::mergedText(base, local, server);
    QCOMPARE(outcome.conflict, conflict);
    QCOMPARE(outcome.text, merged);
}

QTEST_GUILESS_MAIN(SyncTest)
#include "tst_sync.moc"
