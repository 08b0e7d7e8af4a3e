// Kelvora's end as its process meets it: the program main runs, in a process of its own, typed
// into and then ended by a logout's SIGTERM, a terminal's Ctrl+C (SIGINT) or hang-up (SIGHUP),
// the Quit key, or the desktop closing its last window. Every typed word is in a file after; a
// text that no place takes keeps its window open; and what the process held in memory on the way
// never reaches a core file.

#include "SmallDisk.h"
#include "TestSandbox.h"
#include "driven/DrivenKelvora.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

namespace {

const QString Typed = QStringLiteral("Every word typed is kept.\nEven the last one");
const QByteArray TypedOnDisk = "Every word typed is kept.\nEven the last one";

// Documents, where the new document is, and every place a copy could go: not even the room kept
// in advance on Documents' disk takes the file (its share is gone, and none can be made again).
class NoPlaceTakesAFile {
public:
    explicit NoPlaceTakesAFile(const DrivenKelvora &kelvora) {
        const QString home = kelvora.home;
        const QString reserve = home + QStringLiteral("/Library/Recovery Reserve");
        for (const QString &share : QDir(reserve).entryList({QStringLiteral("share-*")}))
            QFile::remove(reserve + QLatin1Char('/') + share);
        m_places = {kelvora.documents, home + QStringLiteral("/Library/Caches"),
                    reserve + QStringLiteral("/Recovered Texts"), reserve,
                    home + QStringLiteral("/Runtime")};
        for (const QString &place : std::as_const(m_places)) {
            m_locked = QDir().mkpath(place) &&
                       QFile::setPermissions(place, QFile::ReadOwner | QFile::ExeOwner) && m_locked;
        }
    }
    ~NoPlaceTakesAFile() { unlock(); }
    NoPlaceTakesAFile(const NoPlaceTakesAFile &) = delete;
    NoPlaceTakesAFile &operator=(const NoPlaceTakesAFile &) = delete;

    bool isLocked() const { return m_locked; }
    void unlock() {
        for (const QString &place : std::as_const(m_places))
            QFile::setPermissions(place, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QStringList m_places;
    bool m_locked = true;
};

} // namespace

class QuitInAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyTypedWordIsSavedOnTheWayOut_data();
    void everyTypedWordIsSavedOnTheWayOut();
    void editsTheDocumentRefusesAreKeptInACopy();
    void quittingWithTheTextKeptNowhereKeepsTheWindowOpen();
    void aLogoutWithTheTextKeptNowhereSaysSoInTheWindow();
    void theProcessLeavesNoCoreFile();
    void aFullDiskAtQuitLeavesEveryFileWhole();
    void aFullDiskAtTheEndKeepsEveryWordForTheNextLaunch_data();
    void aFullDiskAtTheEndKeepsEveryWordForTheNextLaunch();
};

void QuitInAppTest::everyTypedWordIsSavedOnTheWayOut_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("SIGTERM") << int(SIGTERM) << QByteArray();
    QTest::newRow("SIGINT") << int(SIGINT) << QByteArray();
    QTest::newRow("SIGHUP") << int(SIGHUP) << QByteArray();
    QTest::newRow("Ctrl+Q") << 0 << QByteArray("quit-key");
    QTest::newRow("last window closed") << 0 << QByteArray("close-window");
}

void QuitInAppTest::everyTypedWordIsSavedOnTheWayOut() {
    QFETCH(int, signalNumber);
    QFETCH(QByteArray, command);
    DrivenKelvora kelvora;
    QVERIFY2(kelvora.started(), qPrintable(kelvora.errorString()));
    QCOMPARE(kelvora.type(Typed), QByteArray("typed"));
    // Still only in the editor: the autosave waits for a pause in the typing.
    QVERIFY(kelvora.documentsHolding("the last one").isEmpty());

    if (signalNumber != 0)
        QVERIFY(kelvora.signal(signalNumber));
    else
        kelvora.ask(command);
    QVERIFY(kelvora.exitsCleanly());
    QVERIFY2(!kelvora.documentsHolding(TypedOnDisk).isEmpty(),
             "the typed words are not in any document");
}

void QuitInAppTest::editsTheDocumentRefusesAreKeptInACopy() {
    DrivenKelvora kelvora;
    QVERIFY2(kelvora.started(), qPrintable(kelvora.errorString()));
    QCOMPARE(kelvora.type(QStringLiteral("Saved at a pause.\n")), QByteArray("typed"));
    QTRY_VERIFY_WITH_TIMEOUT(!kelvora.documentsHolding("Saved at a pause.").isEmpty(), 20000);
    const QString document = kelvora.documentsHolding("Saved at a pause.").value(0);

    // The document becomes a link to a file elsewhere, which the editor never writes through.
    const QString elsewhere = kelvora.sandbox.path() + QStringLiteral("/Elsewhere.txt");
    QVERIFY(QFile::rename(document, elsewhere));
    QVERIFY(QFile::link(elsewhere, document));
    QCOMPARE(kelvora.type(QStringLiteral("Typed after.")), QByteArray("typed"));
    QVERIFY(kelvora.signal(SIGTERM));
    QVERIFY(kelvora.exitsCleanly());

    QCOMPARE(QFileInfo(document).symLinkTarget(), elsewhere);
    QFile outside(elsewhere);
    QVERIFY(outside.open(QIODevice::ReadOnly));
    QCOMPARE(outside.readAll(), QByteArray("Saved at a pause.\n"));
    const QStringList copies = kelvora.documentsHolding("Saved at a pause.\nTyped after.");
    QCOMPARE(copies.size(), 1);
    QCOMPARE(QFileInfo(copies.first()).path(), QFileInfo(document).path());
}

void QuitInAppTest::quittingWithTheTextKeptNowhereKeepsTheWindowOpen() {
    DrivenKelvora kelvora({}, DrivenKelvora::Rights::WithoutAccessOverride);
    QVERIFY2(kelvora.started(), qPrintable(kelvora.errorString()));
    QCOMPARE(kelvora.type(QStringLiteral("Nowhere to go.")), QByteArray("typed"));
    NoPlaceTakesAFile nowhere(kelvora);
    QVERIFY(nowhere.isLocked());

    // The Quit key leaves the program running: it still answers.
    QCOMPARE(kelvora.ask("quit-key"), QByteArray("pressed"));
    QCOMPARE(kelvora.ask("dumpable"), QByteArray("dumpable 0"));
    QVERIFY(kelvora.documentsHolding("Nowhere to go.").isEmpty());

    // With room again, the Quit key quits and the text is in a file.
    nowhere.unlock();
    kelvora.ask("quit-key");
    QVERIFY(kelvora.exitsCleanly());
    QCOMPARE(kelvora.documentsHolding("Nowhere to go.").size(), 1);
}

// A logout does not wait for a window that holds a text no place takes: before it ends Kelvora,
// that window says so, and the session's next signal ends Kelvora at once.
void QuitInAppTest::aLogoutWithTheTextKeptNowhereSaysSoInTheWindow() {
    DrivenKelvora kelvora({}, DrivenKelvora::Rights::WithoutAccessOverride);
    QVERIFY2(kelvora.started(), qPrintable(kelvora.errorString()));
    QCOMPARE(kelvora.type(QStringLiteral("Nowhere to go.")), QByteArray("typed"));
    NoPlaceTakesAFile nowhere(kelvora);
    QVERIFY(nowhere.isLocked());

    QVERIFY(kelvora.signal(SIGTERM));
    const QString shown = QString::fromUtf8(kelvora.ask("alert"));
    QVERIFY2(
        shown.startsWith(QStringLiteral("alert \u201CUntitled.txt\u201D Could Not Be Saved\t")),
        qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("The session is ending")), qPrintable(shown));
    // Said once: no other alert comes over it.
    QCOMPARE(kelvora.ask("alerts"), QByteArray("alerts 1"));
    QVERIFY(kelvora.documentsHolding("Nowhere to go.").isEmpty());
    QVERIFY(kelvora.signal(SIGTERM));
    QVERIFY(kelvora.endsWithin(10000));
}

void QuitInAppTest::theProcessLeavesNoCoreFile() {
    DrivenKelvora kelvora;
    QVERIFY2(kelvora.started(), qPrintable(kelvora.errorString()));
    QCOMPARE(kelvora.type(QStringLiteral("A secret.")), QByteArray("typed"));
    QCOMPARE(kelvora.ask("dumpable"), QByteArray("dumpable 0"));
    QVERIFY(kelvora.signal(SIGTERM));
    QVERIFY(kelvora.exitsCleanly());
}

void QuitInAppTest::aFullDiskAtQuitLeavesEveryFileWhole() {
    SmallDisk disk(24 * 1024 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    // The runtime folder is a file system of its own, as the session's is.
    const QString home = disk.path() + QStringLiteral("/home");
    const TestSandbox runtime;
    QVERIFY(QDir().mkpath(home));
    QVERIFY(QFile::link(runtime.path(), home + QStringLiteral("/Runtime")));
    DrivenKelvora kelvora(home);
    QVERIFY2(kelvora.started(), qPrintable(kelvora.errorString()));
    QCOMPARE(kelvora.type(QStringLiteral("Saved at a pause.\n")), QByteArray("typed"));
    QTRY_VERIFY_WITH_TIMEOUT(!kelvora.documentsHolding("Saved at a pause.").isEmpty(), 20000);
    const QString document = kelvora.documentsHolding("Saved at a pause.").value(0);
    // The files Kelvora keeps its settings, mirror and secrets in, as they stand now.
    QStringList stateFiles;
    QDirIterator files(kelvora.home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(QLatin1String(".ini")) || path.endsWith(QLatin1String(".json")))
            stateFiles.append(path);
    }
    QVERIFY2(stateFiles.size() >= 3, qPrintable(stateFiles.join(u' ')));

    QCOMPARE(kelvora.type(QStringLiteral("Typed as the disk filled up.")), QByteArray("typed"));
    QVERIFY(disk.fill());
    QVERIFY(kelvora.signal(SIGTERM));
    QVERIFY(kelvora.exitsCleanly());

    // Nothing was cut short or emptied: the document holds its saved text (and the last words
    // only if they fitted whole), and each state file is whole.
    QFile saved(document);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    QVERIFY2(text == "Saved at a pause.\n" ||
                 text == "Saved at a pause.\nTyped as the disk filled up.",
             text.constData());
    for (const QString &path : std::as_const(stateFiles)) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray contents = file.readAll();
        const bool whole = path.endsWith(QLatin1String(".ini"))
                               ? contents.startsWith("[General]\n") && contents.endsWith('\n')
                               : QJsonDocument::fromJson(contents).isObject();
        QVERIFY2(whole, qPrintable(path + QLatin1String(": ") + QString::fromUtf8(contents)));
    }
    QStringList temporary;
    QDirIterator all(disk.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        all.next();
        if (all.fileName().startsWith(QLatin1String(".kelvora-write-")))
            temporary.append(all.filePath());
    }
    QCOMPARE(temporary, QStringList());

    // Once there is room again the next launch brings the last words into Documents.
    const QByteArray lastWords("Saved at a pause.\nTyped as the disk filled up.");
    disk.release();
    DrivenKelvora later(home);
    QVERIFY2(later.started(), qPrintable(later.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(!later.documentsHolding(lastWords).isEmpty(), 20000);
}

void QuitInAppTest::aFullDiskAtTheEndKeepsEveryWordForTheNextLaunch_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("roomAgain");
    QTest::newRow("logout (SIGTERM), room again") << int(SIGTERM) << QByteArray() << true;
    QTest::newRow("logout (SIGTERM), still full") << int(SIGTERM) << QByteArray() << false;
    QTest::newRow("Ctrl+Q") << 0 << QByteArray("quit-key") << true;
    QTest::newRow("last window closed") << 0 << QByteArray("close-window") << true;
}

// Documents, the settings and the caches share one disk (as under a home folder, or with
// KELVORA_HOME), and it fills up while the last words are still only in the editor. The runtime
// folder, the one place left with room, is emptied by the logout before any relaunch. The words
// still reach the next launch, which says where they are.
void QuitInAppTest::aFullDiskAtTheEndKeepsEveryWordForTheNextLaunch() {
    QFETCH(int, signalNumber);
    QFETCH(QByteArray, command);
    QFETCH(bool, roomAgain);
    HomeOnSmallDisk onDisk;
    if (!onDisk.isReady())
        QSKIP(qPrintable(onDisk.whyNot()));
    SmallDisk &disk = onDisk.disk;
    const QString &home = onDisk.home;
    const QByteArray lastWords("Saved at a pause.\nTyped as the disk filled up.");
    {
        DrivenKelvora kelvora(home);
        QVERIFY2(kelvora.started(), qPrintable(kelvora.errorString()));
        QCOMPARE(kelvora.type(QStringLiteral("Saved at a pause.\n")), QByteArray("typed"));
        QTRY_VERIFY_WITH_TIMEOUT(!kelvora.documentsHolding("Saved at a pause.").isEmpty(), 20000);
        QCOMPARE(kelvora.type(QStringLiteral("Typed as the disk filled up.")), QByteArray("typed"));
        QVERIFY(disk.fill());
        if (signalNumber != 0)
            QVERIFY(kelvora.signal(signalNumber));
        else
            kelvora.ask(command);
        QVERIFY(kelvora.exitsCleanly());
        QVERIFY(kelvora.documentsHolding(lastWords).isEmpty());
    }
    // The logout empties the runtime folder. What the text left free of the room kept for it is
    // taken too when the disk stays full.
    QVERIFY(onDisk.emptyRuntimeFolder());
    if (roomAgain)
        disk.release();
    else
        QVERIFY(disk.fill());

    DrivenKelvora later(home);
    QVERIFY2(later.started(), qPrintable(later.errorString()));
    // On a disk still full, the editor also says that it keeps no room for the new text.
    const QString notice = QString::fromUtf8(later.ask("notice Unsaved Text Recovered"));
    QVERIFY2(notice.startsWith(QStringLiteral("notice Unsaved Text Recovered\t")),
             qPrintable(notice));
    // The notice names the file that holds the words.
    const qsizetype open = notice.indexOf(QChar(0x201C));
    const qsizetype close = notice.indexOf(QChar(0x201D), open);
    QVERIFY2(open > 0 && close > open, qPrintable(notice));
    const QString named = notice.mid(open + 1, close - open - 1);
    const QString copy = roomAgain ? later.documents + QLatin1Char('/') + named : named;
    QVERIFY2(QFileInfo(copy).isFile(), qPrintable(notice));
    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), lastWords);
    if (roomAgain)
        QCOMPARE(later.documentsHolding(lastWords), QStringList{copy});
}

QTEST_MAIN(QuitInAppTest)
#include "tst_quitinapp.moc"
