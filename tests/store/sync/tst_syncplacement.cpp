#include "SyncFixture.h"

#include "platform/SafeFileWrite.h"
#include "platform/TemporaryFiles.h"
#include "store/DownloadPlacement.h"
#include "store/SyncedNames.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A download takes its file's place while the user (or another program) writes into the file:
// before the sync reads it, between that reading and the placement, while the file stands aside
// (where it cannot be exchanged with the download in one step), and just after. Whatever
// the moment, the way of writing (a new file renamed into place, as Kelvora's editor saves, or a
// write into the file itself) and the file system (one that exchanges two entries in one step,
// one that cannot), every word written ends up in the file or in a conflict copy, here and on the
// server, and the server's words in the file.
namespace {

using Step = DownloadPlacement::Step;

const QString Letter = QStringLiteral("Notes/letter.txt");

QByteArray baseText() {
    QByteArray text;
    for (int line = 1; line <= 12; ++line) {
        text += "line " + QByteArray::number(line) + " of the letter, as both sides had it\n";
    }
    return text;
}

// The server's change: its second line.
QByteArray serverText() {
    return QByteArray(baseText())
        .replace("line 2 of the letter, as both sides had it", "line 2 as the server rewrote it");
}

const QByteArray ServerWords = "line 2 as the server rewrote it";

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The user adds a line at the end of shown, the text the editor holds, and saves it into path.
bool type(const QString &path, const QByteArray &shown, const QByteArray &line, bool inPlace) {
    const QByteArray text = shown + line;
    if (!inPlace) {
        return platform::SafeFileWrite::replace(path, text);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

QStringList temporaryFilesBelow(const QString &folder) {
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (platform::TemporaryFiles::isTemporaryName(it.fileName()) ||
            SyncedNames::isTemporaryName(it.fileName())) {
            found.append(it.filePath());
        }
    }
    return found;
}

} // namespace

class SyncPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void wordsWrittenAroundAPlacementAreKept_data();
    void wordsWrittenAroundAPlacementAreKept();
    void aPipeInTheDocumentsPlaceIsRefusedNotWaitedOn_data();
    void aPipeInTheDocumentsPlaceIsRefusedNotWaitedOn();

private:
    std::unique_ptr<DropboxEmulator> m_emulator;
};

void SyncPlacementTest::initTestCase() {
    m_emulator = std::make_unique<DropboxEmulator>();
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
}

void SyncPlacementTest::cleanup() {
    DownloadPlacement::setTestHooks({});
}

void SyncPlacementTest::wordsWrittenAroundAPlacementAreKept_data() {
    QTest::addColumn<bool>("newFile"); // the file is new on the server: its placeholder is filled
    QTest::addColumn<bool>("exchange");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<bool>("typedInCopy"); // whether the typed words end in a conflict copy
    // Whether the file moved aside ends in a conflict copy: a file that took its place meanwhile
    // stays there, and is merged with the server's text by the next pass. An empty placeholder
    // holds nothing to keep.
    QTest::addColumn<bool>("keptAside");
    const QList<std::pair<const char *, Step>> moments = {
        {"before the check", Step::Checking},
        {"between the check and the placement", Step::Placing},
        {"while the file stands aside", Step::MovedAside},
        {"just after the placement", Step::Placed},
    };
    for (const bool newFile : {false, true}) {
        for (const bool exchange : {true, false}) {
            for (const auto &[moment, step] : moments) {
                if (exchange && step == Step::MovedAside)
                    continue; // exchanged in one step: nothing stands aside
                for (const bool inPlace : {false, true}) {
                    // A placeholder has no text to merge with: what was typed into it before
                    // the server's text came is kept beside it.
                    const bool copy = newFile && step != Step::Placed;
                    QTest::addRow("%s, %s, typed %s, %s", newFile ? "new file" : "update",
                                  exchange ? "exchange" : "no exchange", moment,
                                  inPlace ? "in place" : "renamed into place")
                        << newFile << exchange << int(step) << inPlace << copy
                        << (!newFile && step == Step::MovedAside);
                }
            }
        }
    }
}

void SyncPlacementTest::wordsWrittenAroundAPlacementAreKept() {
    QFETCH(bool, newFile);
    QFETCH(bool, exchange);
    QFETCH(int, step);
    QFETCH(bool, inPlace);
    QFETCH(bool, typedInCopy);
    QFETCH(bool, keptAside);
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("Notes/other.txt", "another note\n"));
    if (!newFile) {
        QVERIFY(f.writeServer(Letter, baseText()));
    }
    QVERIFY(f.syncUntilQuiet());
    QVERIFY(f.writeServer(Letter, newFile ? baseText() : serverText()));
    const QByteArray serverWords = newFile ? QByteArray("line 12 of the letter") : ServerWords;

    const QByteArray typed = "typed while the download came\n";
    // What the editor shows: what the file held when the sync began.
    const QByteArray shown = newFile ? QByteArray() : baseText();
    int typedAt = 0;
    DownloadPlacement::setTestHooks(
        {!exchange, [&](Step reached, const QString &path) {
             if (int(reached) == step && path == f.local(Letter) && typedAt++ == 0) {
                 QVERIFY(type(path, reached == Step::MovedAside ? shown : readFile(path), typed,
                              inPlace));
             }
         }});
    QVERIFY(f.syncFolder("Notes"));
    QCOMPARE(typedAt > 0, true);
    DownloadPlacement::setTestHooks({});
    QVERIFY(f.syncUntilQuiet());

    // Every word here is on the server, and the other way round.
    const QMap<QString, QByteArray> local = f.localTree();
    QCOMPARE(f.serverTree(), local);
    const QByteArray letter = f.readLocal(Letter);
    QVERIFY2(letter.contains(serverWords), letter.constData());
    const QStringList copies = f.conflictCopies("Notes");
    if (typedInCopy) {
        QCOMPARE(copies.size(), 1);
        QVERIFY(f.readLocal("Notes/" + copies.first()).contains(typed));
    } else {
        QVERIFY2(letter.contains(typed), letter.constData());
        QVERIFY2(letter.contains(baseText().left(30)), letter.constData());
        if (keptAside) {
            QCOMPARE(copies.size(), 1);
            QCOMPARE(f.readLocal("Notes/" + copies.first()), shown);
        } else {
            QCOMPARE(copies, QStringList());
        }
    }
    QCOMPARE(f.controller->stateForPath(f.local(Letter)), PathStateSynced);
    QCOMPARE(temporaryFilesBelow(f.root()), QStringList());
}

void SyncPlacementTest::aPipeInTheDocumentsPlaceIsRefusedNotWaitedOn_data() {
    QTest::addColumn<int>("step");
    QTest::newRow("before the check") << int(Step::Checking);
    QTest::newRow("between the check and the placement") << int(Step::Placing);
}

// Another program puts a pipe where the document was while its update comes down. Whoever opens
// a pipe to read it waits until someone opens it to write: the sync refuses it rather than wait,
// and neither the pipe nor the server's text is lost. A writer lets a sync that waits go after a
// while, and says so.
void SyncPlacementTest::aPipeInTheDocumentsPlaceIsRefusedNotWaitedOn() {
    QFETCH(int, step);
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer(Letter, baseText()));
    QVERIFY(f.syncUntilQuiet());
    QVERIFY(f.writeServer(Letter, serverText()));
    const QByteArray pipe = QFile::encodeName(f.local(Letter));
    bool piped = false;
    DownloadPlacement::setTestHooks(
        {false, [&](Step reached, const QString &path) {
             if (int(reached) == step && path == f.local(Letter) && !piped) {
                 piped = QFile::remove(path) && ::mkfifo(pipe.constData(), 0600) == 0;
             }
         }});
    std::atomic<bool> synced = false;
    std::atomic<bool> letGo = false;
    std::thread writer([&] {
        const QDeadlineTimer patience(5000);
        while (!synced) {
            if (patience.hasExpired()) {
                // Opens only while a reader waits on the pipe, which it then lets go.
                const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    letGo = true;
                    ::close(fd);
                }
            }
            QThread::msleep(20);
        }
    });
    const bool finished = f.syncFolder("Notes");
    synced = true;
    writer.join();
    DownloadPlacement::setTestHooks({});
    QVERIFY(finished);
    QVERIFY(piped);
    QVERIFY2(!letGo, "the sync waited on the pipe");
    struct stat status {};
    QCOMPARE(::lstat(pipe.constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
    QCOMPARE(f.readServer(Letter), serverText());
    QCOMPARE(temporaryFilesBelow(f.root()), QStringList());
    // The document's row says what stands in its place.
    QCOMPARE(f.controller->errorForPath(f.local(Letter)).description(),
             QStringLiteral("“%1” is not a regular file, so it is not synced.")
                 .arg(QFileInfo(f.local(Letter)).fileName()));
}

QTEST_GUILESS_MAIN(SyncPlacementTest)
#include "tst_syncplacement.moc"
