#include "SyncFixture.h"

#include "components/dropbox/DownloadLimits.h"
#include "platform/OperationQueue.h"
#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"
#include "store/DeleteLocalPathOperation.h"
#include "store/DeletePathOperation.h"
#include "store/GetPathOperation.h"
#include "store/PutPathOperation.h"
#include "store/SyncFiles.h"

#include "HeapWatch.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

int downloadsOf(SyncFixture &f, const QString &relative) {
    int count = 0;
    for (const QJsonObject &request : f.emulator.requestLog()) {
        if (request.value("route").toString() == u"files/download" &&
            request.value("path").toString() == f.server(relative)) {
            ++count;
        }
    }
    return count;
}

mode_t modeOf(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777
                                                                      : mode_t(-1);
}

// The umask of the process for as long as it lives.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask)
        : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_previous;
};

// What the link at path points to, as written; empty when it is no link.
QString linkTarget(const QString &path) {
    char target[4096];
    const ssize_t length =
        ::readlink(QFile::encodeName(path).constData(), target, sizeof(target) - 1);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(target, length));
}

// Every file below folder (relative path to contents, folders with a trailing "/"), links not
// followed.
QMap<QString, QByteArray> treeOf(const QString &folder) {
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(folder.size() + 1);
        if (it.fileInfo().isSymLink()) {
            tree.insert(relative, "-> " + linkTarget(path).toUtf8());
        } else if (it.fileInfo().isDir()) {
            tree.insert(relative + QLatin1Char('/'), {});
        } else {
            QFile file(path);
            tree.insert(relative, file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>");
        }
    }
    return tree;
}

// Every file's text on the server, one after the other.
QByteArray allServerText(SyncFixture &f) {
    QByteArray text;
    for (const QByteArray &contents : f.serverTree()) {
        text += contents;
    }
    return text;
}

} // namespace

// What the sync does where someone else decides what it meets: symbolic links in Documents, a
// Documents folder moved away or replaced, a server that lies about its downloads, and the user's
// umask.
class SyncSafetyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void symbolicLinksStayOutOfTheSync_data();
    void symbolicLinksStayOutOfTheSync();
    void operationsRefusePathsThroughLinks_data();
    void operationsRefusePathsThroughLinks();
    void folderReplacedByALinkDuringADownload();
    void hostileDownloadsAreCut_data();
    void hostileDownloadsAreCut();
    void downloadsTakeTheUmask_data();
    void downloadsTakeTheUmask();
    void placeholdersAreMadeOnlyWhereNothingStands_data();
    void placeholdersAreMadeOnlyWhereNothingStands();
    void aDocumentsFolderNotTheOneSyncedIsNotSynced_data();
    void aDocumentsFolderNotTheOneSyncedIsNotSynced();
    void aDocumentsFolderMovedAwayWhileItsListingComesIsNotSynced();
    void aNewLinkTakesTheDocumentsFolderAsItStands();
    void aFolderNeverSyncedThatIsReplacedSyncsAsItStands();

private:
    std::unique_ptr<DropboxEmulator> m_emulator;
};

void SyncSafetyTest::initTestCase() {
    m_emulator = std::make_unique<DropboxEmulator>();
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
}

void SyncSafetyTest::cleanupTestCase() {
    m_emulator.reset();
}

void SyncSafetyTest::symbolicLinksStayOutOfTheSync_data() {
    QTest::addColumn<QString>("link");   // its name in Documents
    QTest::addColumn<QString>("target"); // relative to the sandbox
    QTest::addColumn<QString>("server"); // what the server holds under the link's name
    QTest::addColumn<bool>("bothChange");
    const QList<std::tuple<const char *, QString, QString, QString>> links = {
        {"outside file", "notes.txt", "outside/private.txt", "notes.txt"},
        {"outside folder", "Linked", "outside/folder", "Linked/x.txt"},
        {"inside file", "alias.txt", "Documents/real.txt", "alias.txt"},
        {"dangling", "gone.txt", "outside/nothing.txt", "gone.txt"},
    };
    for (const auto &[kind, link, target, server] : links) {
        QTest::addRow("%s, first sync", kind) << link << target << QString() << false;
        QTest::addRow("%s, server change", kind) << link << target << server << false;
        QTest::addRow("%s, both changed", kind) << link << target << server << true;
    }
}

void SyncSafetyTest::symbolicLinksStayOutOfTheSync() {
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(QString, server);
    QFETCH(bool, bothChange);
    SyncFixture f(*m_emulator);
    const QString sandbox = f.sandbox.path();
    QCOMPARE(f.root(), sandbox + "/Documents");
    const QString outside = sandbox + "/outside";
    f.sandbox.writeFile("outside/private.txt", "private text\n");
    f.sandbox.writeFile("outside/folder/secret.txt", "secret text\n");
    QVERIFY(f.writeLocal("real.txt", "real text\n"));
    QVERIFY(QFile::link(sandbox + '/' + target, f.local(link)));
    if (!server.isEmpty()) {
        QVERIFY(f.writeServer(server, "server text\n"));
    }

    QVERIFY(f.syncUntilQuiet());
    if (bothChange) {
        if (QFileInfo(f.local(link)).isDir()) {
            QVERIFY(f.writeLocal(link + "/secret.txt", "secret edit\n"));
        } else if (QFileInfo(f.local(link)).exists()) {
            QVERIFY(f.writeLocal(link, "edited through the link\n"));
        }
        QVERIFY(f.writeServer(server, "server edit\n"));
        QVERIFY(f.syncUntilQuiet());
    }
    // And it stays so.
    f.emulator.clearRequestLog();
    QVERIFY(f.syncAll());
    QCOMPARE(f.transfers(), QStringList());

    // The link is as it was, and nothing outside Documents was written.
    QCOMPARE(linkTarget(f.local(link)), sandbox + '/' + target);
    QMap<QString, QByteArray> expectedOutside{
        {"folder/", {}}, {"folder/secret.txt", "secret text\n"}, {"private.txt", "private text\n"}};
    if (bothChange && link == u"notes.txt") {
        expectedOutside["private.txt"] = "edited through the link\n";
    } else if (bothChange && link == u"Linked") {
        expectedOutside["folder/secret.txt"] = "secret edit\n";
    }
    QCOMPARE(treeOf(outside), expectedOutside);
    // Nothing was read through the link into the server: the server holds what it held, the real
    // file, and conflict copies of its own text.
    QMap<QString, QByteArray> serverTree = f.serverTree();
    QCOMPARE(serverTree.take("real.txt"),
             QByteArray(bothChange && link == u"alias.txt" ? "edited through the link\n"
                                                           : "real text\n"));
    if (!server.isEmpty()) {
        QCOMPARE(serverTree.take(server),
                 QByteArray(bothChange ? "server edit\n" : "server text\n"));
    }
    const QByteArray serverText = allServerText(f);
    QVERIFY2(!serverText.contains("private") && !serverText.contains("secret"),
             serverText.constData());
    QVERIFY(link == u"alias.txt" || !serverText.contains("through the link"));
    for (auto it = serverTree.cbegin(); it != serverTree.cend(); ++it) {
        QVERIFY2(it.key().contains("conflicted copy") || it.key() == u"Linked/",
                 qPrintable(it.key()));
    }

    // Only a link in the place of a server folder shows an error, and the folder does not.
    if (link == u"Linked" && !server.isEmpty()) {
        QCOMPARE(f.controller->stateForPath(f.local(link)), PathStateError);
        QVERIFY(f.controller->errorForPath(f.local(link)).description().contains("symbolic link"));
    } else {
        QVERIFY(f.controller->stateForPath(f.local(link)) != PathStateError);
    }
    QCOMPARE(f.controller->stateForPath(f.root()), PathStateSynced);

    // Beside a link to a file, the server's text is kept in a conflict copy each time it changed.
    QByteArrayList copies;
    for (const QString &name : f.conflictCopies()) {
        copies.append(f.readLocal(name));
    }
    std::sort(copies.begin(), copies.end());
    QByteArrayList expectedCopies;
    if (!server.isEmpty() && link != u"Linked") {
        expectedCopies.append("server text\n");
        if (bothChange) {
            expectedCopies.append("server edit\n");
        }
    }
    std::sort(expectedCopies.begin(), expectedCopies.end());
    QCOMPARE(copies, expectedCopies);
}

void SyncSafetyTest::operationsRefusePathsThroughLinks_data() {
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("folder"); // the folder the operation works in, in Documents
    const QStringList folders = {"Linked", "Linked/sub", "Alias"};
    for (const char *road :
         {"folder pass", "download", "upload", "server delete", "local delete"}) {
        for (const QString &folder : folders) {
            QTest::addRow("%s in %s", road, qPrintable(folder)) << QString(road) << folder;
        }
    }
}

// Whatever asks for it, an operation on a path that a symbolic link leads elsewhere (outside
// Documents or inside it) does nothing but show why on its row.
void SyncSafetyTest::operationsRefusePathsThroughLinks() {
    QFETCH(QString, road);
    QFETCH(QString, folder);
    SyncFixture f(*m_emulator);
    const QString sandbox = f.sandbox.path();
    f.sandbox.writeFile("outside/folder/x.txt", "secret text\n");
    f.sandbox.writeFile("outside/folder/sub/x.txt", "secret text\n");
    QVERIFY(f.writeLocal("Real/x.txt", "real text\n"));
    QVERIFY(f.writeLocal("Real/sub/x.txt", "real text\n"));
    QVERIFY(QFile::link(sandbox + "/outside/folder", f.local("Linked")));
    QVERIFY(QFile::link(f.local("Real"), f.local("Alias")));
    const std::optional<QJsonObject> serverFile =
        f.emulator.putFile(f.server(folder + "/x.txt"), "server text\n");
    QVERIFY(serverFile);
    const std::optional<dropbox::Metadata> entry = dropbox::Metadata::fromJson(*serverFile);
    QVERIFY(entry);
    const QMap<QString, QByteArray> outsideBefore = treeOf(sandbox + "/outside");
    const QMap<QString, QByteArray> documentsBefore = treeOf(f.root());
    const QMap<QString, QByteArray> serverBefore = f.serverTree();
    QVERIFY(f.emulator.clearRequestLog());

    const QString path = f.local(road == u"folder pass" ? folder : folder + "/x.txt");
    if (road == u"folder pass") {
        QVERIFY(f.syncFolder(folder));
    } else {
        PathOperation *operation = nullptr;
        platform::OperationQueue *queue = f.sync->deleteOperationQueue();
        if (road == u"download") {
            operation = new GetPathOperation(path, *entry);
            queue = f.sync->getOperationQueue();
        } else if (road == u"upload") {
            operation = new PutPathOperation(path, entry->rev);
            queue = f.sync->putOperationQueue();
        } else if (road == u"server delete") {
            operation = new DeletePathOperation(path, entry);
        } else {
            operation = new DeleteLocalPathOperation(path, std::nullopt);
        }
        operation->setServerPath(entry->pathDisplay);
        operation->setSyncController(f.sync);
        QSignalSpy finished(operation, &platform::Operation::finished);
        queue->addOperation(operation);
        QVERIFY(finished.wait(10000));
    }

    QCOMPARE(f.controller->stateForPath(path), PathStateError);
    const QString error = f.controller->errorForPath(path).description();
    QVERIFY2(error.contains("symbolic link"), qPrintable(error));
    QCOMPARE(treeOf(sandbox + "/outside"), outsideBefore);
    QCOMPARE(treeOf(f.root()), documentsBefore);
    QCOMPARE(f.serverTree(), serverBefore);
    QCOMPARE(f.transfers(), QStringList());
}

// The user moves a folder out of Documents and leaves a link in its place while a download into
// it waits for its body: the download lands nowhere.
void SyncSafetyTest::folderReplacedByALinkDuringADownload() {
    SyncFixture f(*m_emulator);
    const QString moved = f.sandbox.path() + "/outside/Sub";
    QVERIFY(f.writeServer("Sub/x.txt", "first text\n"));
    QVERIFY(f.syncUntilQuiet());
    QVERIFY(f.writeServer("Sub/x.txt", "server text\n"));
    QVERIFY(f.emulator.addFault(
        QJsonObject{{"route", "files/download"}, {"delay_ms", 1500}, {"count", 1}}));

    QSignalSpy idle(f.sync, &SyncController::syncIdle);
    f.sync->enqueueFolderSyncPathOperationRequest(f.local("Sub"));
    QTRY_COMPARE_WITH_TIMEOUT(f.controller->pathActivityForPath(f.local("Sub/x.txt")),
                              PathActivityFetching, 10000);
    QVERIFY(QDir().mkpath(QFileInfo(moved).path()));
    QVERIFY(QDir().rename(f.local("Sub"), moved));
    QVERIFY(QFile::link(moved, f.local("Sub")));
    QVERIFY(idle.wait(30000));

    QCOMPARE(f.controller->stateForPath(f.local("Sub/x.txt")), PathStateError);
    const QString error = f.controller->errorForPath(f.local("Sub/x.txt")).description();
    QVERIFY2(error.contains("symbolic link"), qPrintable(error));
    const QMap<QString, QByteArray> expected{{"x.txt", "first text\n"}};
    QCOMPARE(treeOf(moved), expected);

    // Later syncs leave the link and the folder it leads to alone.
    QVERIFY(f.syncAll());
    QCOMPARE(treeOf(moved), expected);
    QCOMPARE(linkTarget(f.local("Sub")), moved);
    QCOMPARE(f.readServer("Sub/x.txt"), QByteArray("server text\n"));
}

void SyncSafetyTest::hostileDownloadsAreCut_data() {
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("requests"); // downloads of the file the sync sends
    QTest::addColumn<QString>("says"); // part of the error the file's row shows
    // Refused bodies are not asked for again; a stalled one is, like any network failure.
    QTest::newRow("endless body") << QByteArray(R"({"body":"endless"})") << 1 << "goes on past";
    QTest::newRow("body longer than its entry")
        << QByteArray(R"({"body":"oversize","extra_bytes":4194304})") << 1 << "announced";
    QTest::newRow("slow drip") << QByteArray(R"({"body":"drip","drip_ms":300})") << 4 << "stalled";
}

void SyncSafetyTest::hostileDownloadsAreCut() {
    QFETCH(QByteArray, fault);
    QFETCH(int, requests);
    QFETCH(QString, says);
    SyncFixture f(*m_emulator);
    dropbox::DownloadLimits limits;
    limits.stallWindowMs = 1000;
    limits.minimumBytesPerWindow = 1024;
    f.clients.setDownloadLimits(limits);
    QByteArray text;
    for (int i = 0; text.size() < 256 * 1024; ++i) {
        text += "line " + QByteArray::number(i) + " of what the server holds\n";
    }
    QVERIFY(f.writeServer("notes.txt", text));
    QVERIFY(f.writeServer("other.txt", "an honest file\n"));
    QVERIFY(f.syncFolder({}));
    QCOMPARE(f.readLocal("notes.txt"), text);

    // The server changes the file, then lies about every download of it.
    QVERIFY(f.writeServer("notes.txt", text + "one more line\n"));
    QJsonObject faultObject = QJsonDocument::fromJson(fault).object();
    faultObject.insert("route", "files/download");
    faultObject.insert("count", -1);
    QVERIFY(f.emulator.addFault(faultObject));
    QVERIFY(f.emulator.clearRequestLog());

    qint64 peak = 0;
    {
        const HeapWatch heap;
        QVERIFY(f.syncFolder({}));
        peak = heap.peakGrowth();
    }
    // An endless body ends at the entry's size, not in memory.
    QVERIFY2(peak < 8 * 1024 * 1024, qPrintable(QString::number(peak)));
    QCOMPARE(downloadsOf(f, "notes.txt"), requests);
    QCOMPARE(f.controller->stateForPath(f.local("notes.txt")), PathStateError);
    const QString error = f.controller->errorForPath(f.local("notes.txt")).description();
    QVERIFY2(error.contains(says), qPrintable(error));
    // The local file keeps its last good text, and no partial download stays beside it.
    QCOMPARE(f.readLocal("notes.txt"), text);
    QCOMPARE(QDir(f.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"notes.txt", "other.txt"}));

    // Once the server behaves, the next sync brings the file.
    QVERIFY(f.emulator.clearFaults());
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.readLocal("notes.txt"), text + "one more line\n");
    QCOMPARE(f.controller->stateForPath(f.local("notes.txt")), PathStateSynced);
}

void SyncSafetyTest::downloadsTakeTheUmask_data() {
    QTest::addColumn<int>("umask");
    QTest::addColumn<bool>("placeholderGone"); // the user removes it while the download comes
    for (const int umask : {022, 077}) {
        for (const bool gone : {false, true}) {
            QTest::addRow("umask %03o, %s", umask,
                          gone ? "its placeholder removed meanwhile" : "its placeholder filled")
                << umask << gone;
        }
    }
}

// A new download is a new document: it takes the mode the user's umask gives, whether it fills
// its placeholder or finds none; a file the server changed keeps its own mode.
void SyncSafetyTest::downloadsTakeTheUmask() {
    QFETCH(int, umask);
    QFETCH(bool, placeholderGone);
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("kept.txt", "a file the user keeps to themselves\n"));
    QVERIFY(f.syncUntilQuiet());
    // Readable by the group too: neither what either umask gives nor what a file starts with.
    QVERIFY(QFile::setPermissions(f.local("kept.txt"), QFileDevice::ReadOwner |
                                                           QFileDevice::WriteOwner |
                                                           QFileDevice::ReadGroup));

    const ScopedUmask mask{mode_t(umask)};
    QVERIFY(f.writeServer("new.txt", "new on the server\n"));
    QVERIFY(f.writeServer("Folder/deep.txt", "deeper\n"));
    QVERIFY(f.writeServer("kept.txt", "changed on the server\n"));
    if (placeholderGone) {
        QVERIFY(f.emulator.addFault(
            QJsonObject{{"route", "files/download"}, {"hold", true}, {"count", -1}}));
        QSignalSpy idle(f.sync, &SyncController::syncIdle);
        f.sync->enqueueFolderSyncPathOperationRequest(f.root());
        QTRY_VERIFY_WITH_TIMEOUT(f.emulator.heldReplies() >= 2, 20000);
        QCOMPARE(QFileInfo(f.local("new.txt")).size(), 0);
        QVERIFY(QFile::remove(f.local("new.txt")));
        QVERIFY(f.emulator.clearFaults() && f.emulator.releaseHeldReplies());
        // The release may answer after the sync went idle.
        QTRY_VERIFY_WITH_TIMEOUT(!idle.isEmpty(), 30000);
    }
    QVERIFY(f.syncUntilQuiet());
    const mode_t file = mode_t(0666 & ~umask);
    QCOMPARE(f.readLocal("new.txt"), QByteArray("new on the server\n"));
    QCOMPARE(modeOf(f.local("new.txt")), file);
    QCOMPARE(modeOf(f.local("Folder/deep.txt")), file);
    QCOMPARE(modeOf(f.local("Folder")), mode_t(0777 & ~umask));
    // A file the server changed keeps the permissions it had.
    QCOMPARE(f.readLocal("kept.txt"), QByteArray("changed on the server\n"));
    QCOMPARE(modeOf(f.local("kept.txt")), mode_t(0640));
}

void SyncSafetyTest::placeholdersAreMadeOnlyWhereNothingStands_data() {
    QTest::addColumn<QString>("before");   // what stands at the path: "nothing", "link" or a text
    QTest::addColumn<bool>("placeholder"); // whether a placeholder is made there
    QTest::newRow("nothing there") << "nothing" << true;
    QTest::newRow("a file there") << "the user's text" << false;
    QTest::newRow("a link there") << "link" << false;
    QTest::newRow("an empty file there") << "" << false;
}

// A placeholder is made only where nothing stands: text the user wrote there first stays, and a
// link is not followed.
void SyncSafetyTest::placeholdersAreMadeOnlyWhereNothingStands() {
    QFETCH(QString, before);
    QFETCH(bool, placeholder);
    TestSandbox sandbox;
    const QString path = sandbox.path() + "/note.txt";
    if (before == u"link") {
        QVERIFY(QFile::link(sandbox.path() + "/elsewhere.txt", path));
    } else if (before != u"nothing") {
        sandbox.writeFile("note.txt", before.toUtf8());
    }
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    QCOMPARE(SyncFiles::createPlaceholder(path, date), placeholder);
    if (placeholder) {
        QCOMPARE(QFileInfo(path).size(), 0);
        QCOMPARE(QFileInfo(path).lastModified().toUTC(), date);
    } else if (before == u"link") {
        QVERIFY(QFileInfo(path).isSymLink());
        QVERIFY(!QFileInfo::exists(sandbox.path() + "/elsewhere.txt"));
    } else {
        QCOMPARE(SyncFiles::readFile(path), before.toUtf8());
    }
}

namespace {

// The notice, as the presenter records it (title, then message).
QString notSyncing() {
    return QStringLiteral("Sync Stopped\nThe Documents folder is missing or was replaced, so %1 "
                          "is not syncing it.")
        .arg(QCoreApplication::applicationName());
}

// The documents a case starts with, synced: the records are made in the Documents folder as it
// stands then. Dropbox has a new document afterwards, which any sync would bring down.
bool syncDocuments(SyncFixture &f) {
    return f.writeLocal("Notes/a.txt", "a\n") && f.writeLocal("b.txt", "b\n") &&
           f.syncUntilQuiet() && f.writeServer("c.txt", "from Dropbox\n") &&
           f.emulator.clearRequestLog();
}

// Makes the fixture's Documents folder a link to a folder on another "disk" (a folder of the
// sandbox), as a user with Documents elsewhere has it; returns that folder.
QString documentsAsALink(SyncFixture &f) {
    const QString disk = f.sandbox.path() + "/Disk/Documents";
    f.quit();
    if (!QDir().mkpath(QFileInfo(disk).path()) || !QDir().rename(f.documents, disk) ||
        !QFile::link(disk, f.documents)) {
        return {};
    }
    f.launch();
    return disk;
}

} // namespace

void SyncSafetyTest::aDocumentsFolderNotTheOneSyncedIsNotSynced_data() {
    QTest::addColumn<bool>("link"); // Documents is a link to the folder that holds the documents
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("relaunch"); // the change is made while the program does not run
    QTest::newRow("moved away") << false << "away" << false;
    QTest::newRow("moved away between two runs") << false << "away" << true;
    QTest::newRow("an empty folder in its place") << false << "empty" << false;
    QTest::newRow("a copy in its place") << false << "copy" << false;
    QTest::newRow("a link to a disk not mounted") << true << "away" << false;
    QTest::newRow("a link to an empty folder") << true << "empty" << false;
}

// Gone, or another folder in its place: its documents are not deleted on Dropbox, Dropbox's do not
// come down into the folder that stands there, and the user is told once; back, it syncs again.
void SyncSafetyTest::aDocumentsFolderNotTheOneSyncedIsNotSynced() {
    QFETCH(bool, link);
    QFETCH(QString, change);
    QFETCH(bool, relaunch);
    SyncFixture f(*m_emulator);
    const QString folder = link ? documentsAsALink(f) : f.documents;
    QVERIFY(!folder.isEmpty());
    QVERIFY(syncDocuments(f));
    const QMap<QString, QByteArray> synced = treeOf(folder);
    const QString away = folder + " (away)";
    if (relaunch) {
        f.quit();
    }
    QVERIFY(QDir().rename(folder, away));
    if (change == u"empty") {
        QVERIFY(QDir().mkdir(folder));
    } else if (change == u"copy") {
        QVERIFY(f.writeLocal("Notes/a.txt", "a\n") && f.writeLocal("b.txt", "b\n"));
    }
    if (relaunch) {
        f.launch();
    }
    const QMap<QString, QByteArray> standing = treeOf(folder);
    if (change == u"away") {
        // Nothing is made in its place, not by a launch, not for a new document.
        platform::Error error;
        QVERIFY(f.controller->createItemAtPath({}, false, &error).isNull());
        QCOMPARE(error.description(),
                 platform::Sandbox::documentsFolderMissingError(f.documents).description());
        QVERIFY(!QFileInfo::exists(folder));
    }

    QVERIFY(f.syncFolder({}));
    QVERIFY(f.syncFolder("Notes"));
    QVERIFY(f.syncAll());
    QCOMPARE(f.transfers(), QStringList());
    QCOMPARE(treeOf(folder), standing);
    QCOMPARE(treeOf(away), synced);
    QCOMPARE(f.readServer("b.txt"), QByteArray("b\n"));
    QCOMPARE(f.presenter.notices, QStringList{notSyncing()});
    QCOMPARE(f.presenter.alerts, QStringList{"Sync Stopped"}); // the answer to Sync All Now

    // Back, it syncs again.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().rename(away, folder));
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.readLocal("c.txt"), QByteArray("from Dropbox\n"));
    QCOMPARE(f.readServer("Notes/a.txt"), QByteArray("a\n"));
    QCOMPARE(f.presenter.notices, QStringList{notSyncing()});
}

// The folder goes while its pass waits for Dropbox's listing: the pass decides nothing.
void SyncSafetyTest::aDocumentsFolderMovedAwayWhileItsListingComesIsNotSynced() {
    SyncFixture f(*m_emulator);
    QVERIFY(syncDocuments(f));
    QVERIFY(f.emulator.addFault(
        QJsonObject{{"route", "files/list_folder"}, {"hold", true}, {"count", 1}}));
    QSignalSpy idle(f.sync, &SyncController::syncIdle);
    f.sync->enqueueFolderSyncPathOperationRequest(f.root());
    QTRY_VERIFY_WITH_TIMEOUT(f.emulator.heldReplies() == 1, 20000);
    const QString away = f.documents + " (away)";
    QVERIFY(QDir().rename(f.documents, away));
    QVERIFY(f.emulator.releaseHeldReplies());
    // The release may answer after the sync went idle.
    QTRY_VERIFY_WITH_TIMEOUT(!idle.isEmpty(), 30000);

    QVERIFY(f.emulator.waitUntilQuiet());
    QCOMPARE(f.transfers(), QStringList());
    QVERIFY(!QFileInfo::exists(f.documents));
    QCOMPARE(f.presenter.notices, QStringList{notSyncing()});
}

// Unlinked and linked again, the folder that stands there now is the one the new records are made
// in: a Documents folder replaced while unlinked syncs as a new one, and nothing is told.
void SyncSafetyTest::aNewLinkTakesTheDocumentsFolderAsItStands() {
    SyncFixture f(*m_emulator);
    QVERIFY(syncDocuments(f));
    f.sync->unlink(false);
    QVERIFY(QDir().rename(f.documents, f.documents + " (away)"));
    // No records name a folder any more: a new document makes one.
    QVERIFY(!f.controller->createItemAtPath(f.documents + "/d.txt", false).isNull());
    QVERIFY(f.writeLocal("d.txt", "new here\n"));

    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.readLocal("b.txt"), QByteArray("b\n"));
    QCOMPARE(f.readLocal("c.txt"), QByteArray("from Dropbox\n"));
    QCOMPARE(f.readServer("d.txt"), QByteArray("new here\n"));
    QVERIFY(f.presenter.notices.isEmpty());
}

// The launch found the Documents folder, but nothing of it was ever synced: the folder the user
// made by hand in its place is the one the first sync starts from, and nothing is told.
void SyncSafetyTest::aFolderNeverSyncedThatIsReplacedSyncsAsItStands() {
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("c.txt", "from Dropbox\n"));
    QVERIFY(QDir().rename(f.documents, f.documents + " (away)"));
    QVERIFY(f.controller->createItemAtPath(f.documents + "/d.txt", false).isNull());
    QVERIFY(QDir().mkdir(f.documents));
    QVERIFY(f.writeLocal("d.txt", "new here\n"));

    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.readLocal("c.txt"), QByteArray("from Dropbox\n"));
    QCOMPARE(f.readServer("d.txt"), QByteArray("new here\n"));
    QVERIFY(f.presenter.notices.isEmpty());
}

QTEST_GUILESS_MAIN(SyncSafetyTest)
#include "tst_syncsafety.moc"
