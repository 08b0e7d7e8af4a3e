#include "SyncFixture.h"

#include "components/dropbox/UserClient.h"
#include "platform/SafeFileWrite.h"
#include "platform/TemporaryFiles.h"
#include "shell/support/FileManagerAdditions.h"
#include "store/DownloadPlacement.h"
#include "store/SyncedNames.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <csignal>

// A sync killed (SIGKILL) at several moments, in a child process, and run again: the merges it
// was making are neither lost nor turned into conflict copies, no temporary file stays, and the
// sync after that has nothing left to do.
namespace {

const char *ChildVariable = "KELVORA_SYNC_KILL_CHILD";
// In the child: the largest file sent in one request, and the size of each upload piece above it.
const char *ChunkVariable = "KELVORA_SYNC_KILL_CHUNK";
// In the child: the step of a placement of PlacedFile at which the child is killed, whether the
// user types into the file as the placement begins, and whether the file system cannot exchange.
const char *PlacementStepVariable = "KELVORA_SYNC_KILL_PLACEMENT";
const char *TypedVariable = "KELVORA_SYNC_KILL_TYPED";
const char *NoExchangeVariable = "KELVORA_SYNC_KILL_NO_EXCHANGE";
const QString PlacedFile = QStringLiteral("Notes/letter.txt");
// In the child: a document renamed in letter case alone, from and to, killed between the steps.
const char *CaseRenameVariable = "KELVORA_SYNC_KILL_CASE_RENAME";
const QByteArray TypedLine = "typed as the download took its place\n";
// Files of the user's whose names look like Kelvora's temporary files.
const QStringList LookAlikes = {QStringLiteral(".kelvora-write-0123456789abcdef"),
                                QStringLiteral(".notes.txt.kelvora-download"),
                                QStringLiteral("kelvora-1.1-0123456789ab")};
constexpr int FileCount = 20;

QString fileName(int index) {
    return QStringLiteral("Notes/note %1.txt").arg(index);
}

QByteArray lineOf(int line, int index) {
    return QByteArrayLiteral("line %1 of note %2, as both sides had it\n")
        .replace("%1", QByteArray::number(line))
        .replace("%2", QByteArray::number(index));
}

QByteArray linesOf(int index, int from, int to, int dropped = -1) {
    QByteArray text;
    for (int line = from; line < to; ++line) {
        if (line != dropped) {
            text += lineOf(line, index);
        }
    }
    return text;
}

QByteArray baseText(int index) {
    return linesOf(index, 0, 12);
}

QByteArray localLine(int index) {
    return "written here into note " + QByteArray::number(index) + "\n";
}

QByteArray serverLine(int index) {
    return "written on the server into note " + QByteArray::number(index) + "\n";
}

// Here a line is added before line 5; on the server line 6 is deleted and a line added at the
// end. The server's deletion lies so close to the local change that a second merge of the merged
// file over the old base does not find it made already: it ends as a conflict. So a merge
// whose record was lost makes a conflict copy.
QByteArray localText(int index) {
    return linesOf(index, 0, 5) + localLine(index) + linesOf(index, 5, 12);
}

QByteArray serverText(int index) {
    return linesOf(index, 0, 12, 6) + serverLine(index);
}

QByteArray mergedText(int index) {
    return linesOf(index, 0, 5) + localLine(index) + linesOf(index, 5, 12, 6) + serverLine(index);
}

// In the child: the user types at the first step of a placement of PlacedFile, and the child dies
// at the step asked for.
void killAtPlacementStep() {
    const int killAt = qEnvironmentVariableIntValue(PlacementStepVariable);
    const bool typed = qEnvironmentVariableIntValue(TypedVariable) != 0;
    DownloadPlacement::TestHooks hooks;
    hooks.exchangeRefused = qEnvironmentVariableIntValue(NoExchangeVariable) != 0;
    if (killAt > 0) {
        hooks.atStep = [killAt, typed](DownloadPlacement::Step step, const QString &path) {
            if (!path.endsWith(PlacedFile)) {
                return;
            }
            if (step == DownloadPlacement::Step::Placing && typed) {
                QFile file(path);
                const QByteArray text =
                    (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()) + TypedLine;
                file.close();
                platform::SafeFileWrite::replace(path, text);
            }
            if (int(step) == killAt) {
                ::raise(SIGKILL);
            }
        };
    }
    DownloadPlacement::setTestHooks(hooks);
}

// What the child does: one full sync (every folder), as the application runs it, then exit; or the
// rename of a document in letter case alone, killed half way.
int runChildSync(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    if (const QString rename = qEnvironmentVariable(CaseRenameVariable); !rename.isEmpty()) {
        std::unique_ptr<PathController> controller = PathController::create({}, ServerRoot);
        FileManagerAdditions::setCaseRenameStepForTesting([] { ::raise(SIGKILL); });
        const QString root = controller->localRoot() + QLatin1Char('/');
        controller->moveItemAtPath(root + rename.section(QLatin1Char('|'), 0, 0),
                                   root + rename.section(QLatin1Char('|'), 1, 1));
        return 0;
    }
    killAtPlacementStep();
    platform::Keychain keychain(platform::Keychain::Backend::PrivateFile);
    dropbox::ClientsManager clients(keychain);
    clients.setupWithAppKey(QStringLiteral("kelvora-test-key"));
    if (const qint64 chunk = qEnvironmentVariableIntValue(ChunkVariable); chunk > 0) {
        clients.authorizedClient()->setUploadLimits({chunk, chunk});
    }
    std::unique_ptr<PathController> controller = PathController::create({}, ServerRoot);
    auto *sync = new SyncController(*controller, clients);
    QObject::connect(sync, &SyncController::syncIdle, &application, &QCoreApplication::quit);
    sync->beginFullSync();
    if (!sync->isSyncInProgress()) {
        return 0;
    }
    return application.exec();
}

} // namespace

class SyncKillTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killedSyncLosesNothing_data();
    void killedSyncLosesNothing();
    void killedTransferLeavesNoTrace_data();
    void killedTransferLeavesNoTrace();
    void killedPlacementLosesNoWord_data();
    void killedPlacementLosesNoWord();
    void killedCaseRenameLosesNothing();

private:
    // Starts the child sync; with count > 0 it is killed once the emulator served that many
    // requests of route. True when the child ran to its end (or was killed as asked).
    bool runChild(const QString &route, int count, qint64 chunk = 0,
                  const QProcessEnvironment &extra = {});
    std::unique_ptr<DropboxEmulator> m_emulator;
};

void SyncKillTest::initTestCase() {
    DropboxEmulator::Options options;
    options.latencyMs = 20; // so that a kill falls between requests, not only after them
    m_emulator = std::make_unique<DropboxEmulator>(options);
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
}

bool SyncKillTest::runChild(const QString &route, int count, qint64 chunk,
                            const QProcessEnvironment &extra) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
    environment.insert(QString::fromLatin1(ChunkVariable), QString::number(chunk));
    environment.insert(extra);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForStarted()) {
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (child.state() == QProcess::Running && clock.elapsed() < 120000) {
        if (count > 0) {
            int served = 0;
            for (const QJsonObject &request : m_emulator->requestLog()) {
                served += request.value(QLatin1String("route")).toString() == route;
            }
            if (served >= count) {
                ::kill(pid_t(child.processId()), SIGKILL);
                child.waitForFinished();
                return true;
            }
        }
        child.waitForFinished(10);
    }
    return child.state() == QProcess::NotRunning && child.exitStatus() == QProcess::NormalExit &&
           child.exitCode() == 0;
}

void SyncKillTest::killedSyncLosesNothing_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("count");
    const QString download = QStringLiteral("files/download");
    const QString upload = QStringLiteral("files/upload");
    // While the merges come down, and once they go up again (merged files in place, their
    // records just written).
    QTest::newRow("at the first download") << download << 1;
    QTest::newRow("a few downloads in") << download << 4;
    QTest::newRow("half way") << download << FileCount / 2;
    QTest::newRow("near the end") << download << FileCount - 2;
    QTest::newRow("at the first upload of a merge") << upload << 1;
    QTest::newRow("half way through the uploads") << upload << FileCount / 2;
}

void SyncKillTest::killedSyncLosesNothing() {
    QFETCH(QString, route);
    QFETCH(int, count);
    SyncFixture f(*m_emulator);
    for (int i = 0; i < FileCount; ++i) {
        QVERIFY(f.writeServer(fileName(i), baseText(i)));
    }
    QVERIFY(f.syncUntilQuiet());
    // Both sides change every file, in different places: each one is a merge.
    for (int i = 0; i < FileCount; ++i) {
        QVERIFY(f.writeLocal(fileName(i), localText(i)));
        QVERIFY(f.writeServer(fileName(i), serverText(i)));
    }
    // From here on the children own the store.
    const QString root = f.root();
    f.controller.reset();
    f.sync = nullptr;
    const auto readLocal = [&root](const QString &relative) {
        QFile file(root + QLatin1Char('/') + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    f.emulator.clearRequestLog();
    QVERIFY(runChild(route, count));

    // Run again until a sync has nothing left to do.
    bool quiet = false;
    for (int run = 0; run < 6 && !quiet; ++run) {
        f.emulator.clearRequestLog();
        QVERIFY(runChild({}, 0));
        quiet = f.transfers().isEmpty();
    }
    QVERIFY2(quiet, qPrintable(f.transfers().join(QLatin1Char('\n'))));

    for (int i = 0; i < FileCount; ++i) {
        const QByteArray merged = mergedText(i);
        QCOMPARE(readLocal(fileName(i)), merged);
        QCOMPARE(f.readServer(fileName(i)), merged);
    }
    QStringList leftovers;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // No conflict copy, no temporary file: only the notes themselves.
        if (it.fileName().startsWith(QLatin1Char('.')) ||
            it.fileName().contains(QLatin1String("conflicted copy"))) {
            leftovers.append(it.filePath());
        }
    }
    QCOMPARE(leftovers, QStringList());
}

void SyncKillTest::killedTransferLeavesNoTrace_data() {
    QTest::addColumn<QString>("change"); // what changed before the killed sync
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("count");
    const QString append = QStringLiteral("files/upload_session/append_v2");
    QTest::newRow("a large file, in its first upload piece")
        << "large file" << QStringLiteral("files/upload_session/start") << 1;
    QTest::newRow("a large file, half way up") << "large file" << append << 8;
    QTest::newRow("a folder renamed here, as its files go up")
        << "renamed here" << QStringLiteral("files/upload") << 3;
    QTest::newRow("a folder renamed on the server, as its files come down")
        << "renamed on the server" << QStringLiteral("files/download") << 3;
}

// A sync killed while a transfer is under way, then run again until it has nothing left to do:
// no temporary file is left anywhere in Kelvora's folders, the server holds no partial file, and
// each file is on both sides once, whole.
void SyncKillTest::killedTransferLeavesNoTrace() {
    QFETCH(QString, change);
    QFETCH(QString, route);
    QFETCH(int, count);
    constexpr qint64 Piece = 64 * 1024;
    SyncFixture f(*m_emulator);
    for (int i = 0; i < 8; ++i) {
        QVERIFY(f.writeServer(QStringLiteral("Drafts/draft %1.txt").arg(i), baseText(i)));
    }
    QVERIFY(f.syncUntilQuiet());
    if (change == u"large file") {
        QByteArray large;
        for (int line = 0; large.size() < 20 * Piece + 123; ++line) {
            large += lineOf(line, 99);
        }
        QVERIFY(f.writeLocal(QStringLiteral("Drafts/large.txt"), large));
    } else if (change == u"renamed here") {
        QVERIFY(QDir().rename(f.local(QStringLiteral("Drafts")), f.local(QStringLiteral("Kept"))));
    } else {
        QVERIFY(
            f.emulator.move(f.server(QStringLiteral("Drafts")), f.server(QStringLiteral("Kept"))));
    }
    const QMap<QString, QByteArray> expected =
        change == u"renamed on the server" ? f.serverTree() : f.localTree();
    const QString home = f.sandbox.path();
    f.controller.reset();
    f.sync = nullptr;
    f.emulator.clearRequestLog();
    QVERIFY(runChild(route, count, Piece));

    bool quiet = false;
    for (int run = 0; run < 6 && !quiet; ++run) {
        f.emulator.clearRequestLog();
        QVERIFY(runChild({}, 0, Piece));
        quiet = f.transfers().isEmpty();
    }
    QVERIFY2(quiet, qPrintable(f.transfers().join(QLatin1Char('\n'))));
    f.controller = PathController::create({}, ServerRoot);
    QCOMPARE(f.localTree(), expected);
    QCOMPARE(f.serverTree(), expected);
    QStringList leftovers;
    QDirIterator it(home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (platform::TemporaryFiles::isTemporaryName(it.fileName()) ||
            SyncedNames::isTemporaryName(it.fileName())) {
            leftovers.append(it.filePath());
        }
    }
    QCOMPARE(leftovers, QStringList());
}

void SyncKillTest::killedPlacementLosesNoWord_data() {
    QTest::addColumn<bool>("newFile"); // the server's file is new: its placeholder is filled
    QTest::addColumn<bool>("exchange");
    QTest::addColumn<int>("step"); // where the kill falls
    QTest::addColumn<bool>("typed");
    using Step = DownloadPlacement::Step;
    enum Road { Both, ExchangeOnly, MovingAsideOnly };
    const QList<std::tuple<const char *, Step, bool, Road>> kills = {
        {"before the placement, typed into", Step::Placing, true, Both},
        {"moved aside, typed into", Step::MovedAside, true, MovingAsideOnly},
        {"moved aside", Step::MovedAside, false, MovingAsideOnly},
        // Moving aside, a file typed into goes back before the download takes its place.
        {"in place, the old file unchecked, typed into", Step::Placed, true, ExchangeOnly},
        {"in place, the old file unchecked", Step::Placed, false, Both},
        {"undone, the download not yet removed", Step::Undone, true, Both},
    };
    for (const bool newFile : {false, true}) {
        for (const bool exchange : {true, false}) {
            for (const auto &[name, step, typed, road] : kills) {
                if (road == (exchange ? MovingAsideOnly : ExchangeOnly)) {
                    continue;
                }
                QTest::addRow("%s, %s, %s", newFile ? "new file" : "update",
                              exchange ? "exchange" : "no exchange", name)
                    << newFile << exchange << int(step) << typed;
            }
        }
    }
}

// A sync killed at each step of a download's placement, while the user types into the file or
// not, then run again until it has nothing left to do: what was typed is in the file or in a
// conflict copy (nowhere under a temporary name), the server's words are in the file, a file that
// was not typed into gets no copy, and files of the user's whose names look like Kelvora's
// temporary files are all still there.
void SyncKillTest::killedPlacementLosesNoWord() {
    QFETCH(bool, newFile);
    QFETCH(bool, exchange);
    QFETCH(int, step);
    QFETCH(bool, typed);
    SyncFixture f(*m_emulator);
    const QByteArray base = baseText(1);
    QVERIFY(f.writeServer(QStringLiteral("Notes/other.txt"), baseText(2)));
    if (!newFile) {
        QVERIFY(f.writeServer(PlacedFile, base));
    }
    QVERIFY(f.syncUntilQuiet());
    const QByteArray server = newFile ? base : serverText(1);
    QVERIFY(f.writeServer(PlacedFile, server));
    const QString outside = f.sandbox.path() + QStringLiteral("/Elsewhere");
    QStringList lookAlikes;
    for (const QString &folder : {f.root(), f.local(QStringLiteral("Notes")), outside}) {
        for (const QString &name : LookAlikes) {
            lookAlikes.append(folder + QLatin1Char('/') + name);
            QDir().mkpath(folder);
            QFile file(lookAlikes.last());
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("the user's own") > 0);
        }
    }
    const QString home = f.sandbox.path();
    f.controller.reset();
    f.sync = nullptr;

    QProcessEnvironment killed;
    killed.insert(QString::fromLatin1(PlacementStepVariable), QString::number(step));
    killed.insert(QString::fromLatin1(TypedVariable), typed ? QStringLiteral("1") : "0");
    QProcessEnvironment again;
    for (QProcessEnvironment *environment : {&killed, &again}) {
        environment->insert(QString::fromLatin1(NoExchangeVariable),
                            exchange ? QStringLiteral("0") : "1");
    }
    // Killed at the step: not a clean end.
    QVERIFY(!runChild({}, 0, 0, killed));
    // The next start tells of text it kept aside: only that of a file exchanged, typed into and
    // not yet checked when the kill came.
    f.launch();
    QStringList keptAside;
    for (const QString &notice : std::as_const(f.presenter.notices)) {
        if (notice.startsWith(QStringLiteral("Text kept aside\n"))) {
            keptAside.append(notice);
        }
    }
    const bool told = typed && step == int(DownloadPlacement::Step::Placed);
    QCOMPARE(keptAside.size(), told ? 1 : 0);
    if (told) {
        const QStringList copies = f.conflictCopies(QStringLiteral("Notes"));
        QCOMPARE(copies.size(), 1);
        QVERIFY2(keptAside.first().contains(copies.first()), qPrintable(keptAside.first()));
        QVERIFY(f.readLocal(QStringLiteral("Notes/") + copies.first()).contains(TypedLine));
    }
    f.quit();
    bool quiet = false;
    for (int run = 0; run < 6 && !quiet; ++run) {
        f.emulator.clearRequestLog();
        QVERIFY(runChild({}, 0, 0, again));
        quiet = f.transfers().isEmpty();
    }
    QVERIFY2(quiet, qPrintable(f.transfers().join(QLatin1Char('\n'))));

    f.controller = PathController::create({}, ServerRoot);
    const QMap<QString, QByteArray> local = f.localTree();
    QCOMPARE(f.serverTree(), local);
    const QByteArray letter = f.readLocal(PlacedFile);
    QVERIFY2(letter.contains(newFile ? server : QByteArray("written on the server")),
             letter.constData());
    QByteArray copies;
    for (const QString &copy : f.conflictCopies(QStringLiteral("Notes"))) {
        copies += f.readLocal(QStringLiteral("Notes/") + copy);
    }
    if (typed) {
        QVERIFY2(letter.contains(TypedLine) || copies.contains(TypedLine), letter.constData());
    } else {
        QCOMPARE(copies, QByteArray());
    }
    for (const QString &path : std::as_const(lookAlikes)) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly) && file.readAll() == "the user's own",
                 qPrintable(path));
    }
    QStringList leftovers;
    QDirIterator it(home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if ((platform::TemporaryFiles::isTemporaryName(it.fileName()) ||
             SyncedNames::isTemporaryName(it.fileName())) &&
            !lookAlikes.contains(it.filePath())) {
            leftovers.append(it.filePath());
        }
    }
    QCOMPARE(leftovers, QStringList());
}

// A document renamed in letter case alone goes through a name no one sees; killed between the two
// steps, the next start puts it back under its name: its words are there, and the sync that
// follows deletes nothing on the server.
void SyncKillTest::killedCaseRenameLosesNothing() {
    SyncFixture f(*m_emulator);
    const QByteArray text = baseText(3);
    QVERIFY(f.writeServer(QStringLiteral("Notes/plan.txt"), text));
    QVERIFY(f.syncUntilQuiet());
    const QMap<QString, QByteArray> expected = f.localTree();
    f.controller.reset();
    f.sync = nullptr;

    QProcessEnvironment renaming;
    renaming.insert(QString::fromLatin1(CaseRenameVariable),
                    QStringLiteral("Notes/plan.txt|Notes/Plan.txt"));
    QVERIFY(!runChild({}, 0, 0, renaming));
    QVERIFY(!QFileInfo::exists(f.local(QStringLiteral("Notes/plan.txt"))));
    bool quiet = false;
    for (int run = 0; run < 6 && !quiet; ++run) {
        f.emulator.clearRequestLog();
        QVERIFY(runChild({}, 0));
        quiet = f.transfers().isEmpty();
    }
    QVERIFY2(quiet, qPrintable(f.transfers().join(QLatin1Char('\n'))));
    QCOMPARE(f.readLocal(QStringLiteral("Notes/plan.txt")), text);
    QCOMPARE(f.localTree(), expected);
    QCOMPARE(f.serverTree(), expected);
    QCOMPARE(QDir(f.local(QStringLiteral("Notes")))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("plan.txt")});
}

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsSet(ChildVariable)) {
        return runChildSync(argc, argv);
    }
    QCoreApplication application(argc, argv);
    SyncKillTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_synckill.moc"
