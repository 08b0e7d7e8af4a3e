// Kelvora's end as its process meets it: the program main runs, in a process of its own, typed
// into and then ended by a logout's SIGTERM, a terminal's Ctrl+C (SIGINT) or hang-up (SIGHUP),
// the Quit key, or the desktop closing its last window. Every typed word is in the file after.

#include "TestSandbox.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

namespace {

const QString Typed = QStringLiteral("Every word typed is kept.\nEven the last one");
const QByteArray TypedOnDisk = "Every word typed is kept.\nEven the last one";

// The Documents files (not links) that hold text.
QStringList documentsHolding(const QString &documents, const QByteArray &text) {
    QStringList holding;
    QDirIterator files(documents, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!files.fileInfo().isSymLink() && file.open(QIODevice::ReadOnly) &&
            file.readAll().contains(text))
            holding << file.fileName();
    }
    return holding;
}

bool anyDocumentHolds(const QString &documents, const QByteArray &text) {
    return !documentsHolding(documents, text).isEmpty();
}

QByteArray typeCommand(const QString &text) {
    return "type " + text.toUtf8().replace("\n", "\\n");
}

} // namespace

class QuitInAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyTypedWordIsSavedOnTheWayOut_data();
    void everyTypedWordIsSavedOnTheWayOut();
    void editsTheDocumentRefusesAreKeptInACopy();

private:
    // Starts Kelvora as main runs it with the desktop's "New File" action: a new document, open
    // in the editor.
    static bool startWithNewDocument(QProcess &kelvora);
    // Waits for kelvora to end, and whether it ended as a quit does.
    static bool exitsCleanly(QProcess &kelvora);
    // Writes command to the running program and waits for its one-line answer.
    static QByteArray ask(QProcess &kelvora, const QByteArray &command);
};

QByteArray QuitInAppTest::ask(QProcess &kelvora, const QByteArray &command) {
    kelvora.write(command + '\n');
    const bool answered = QTest::qWaitFor(
        [&] { return kelvora.canReadLine() || kelvora.state() != QProcess::Running; }, 60000);
    return answered ? kelvora.readLine().trimmed() : QByteArray("no answer");
}

bool QuitInAppTest::startWithNewDocument(QProcess &kelvora) {
    kelvora.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    kelvora.start(QStringLiteral(KELVORA_DRIVEN),
                  {QStringLiteral("--activity"), QStringLiteral("com.zt.Corvane.newFile")});
    return kelvora.waitForStarted();
}

bool QuitInAppTest::exitsCleanly(QProcess &kelvora) {
    return kelvora.waitForFinished(60000) && kelvora.exitStatus() == QProcess::NormalExit &&
           kelvora.exitCode() == 0;
}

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
    TestSandbox sandbox;
    const QString documents = sandbox.path() + QStringLiteral("/Documents");

    QProcess kelvora;
    QVERIFY2(startWithNewDocument(kelvora), qPrintable(kelvora.errorString()));
    const auto stopLeftOver = qScopeGuard([&kelvora] {
        kelvora.kill();
        kelvora.waitForFinished();
    });
    QCOMPARE(ask(kelvora, typeCommand(Typed)), QByteArray("typed"));
    // Still only in the editor: the autosave waits for a pause in the typing.
    QVERIFY(!anyDocumentHolds(documents, "the last one"));

    if (signalNumber != 0)
        QCOMPARE(::kill(pid_t(kelvora.processId()), signalNumber), 0);
    else
        ask(kelvora, command);
    QVERIFY(exitsCleanly(kelvora));
    QVERIFY2(anyDocumentHolds(documents, TypedOnDisk), "the typed words are not in any document");
}

void QuitInAppTest::editsTheDocumentRefusesAreKeptInACopy() {
    TestSandbox sandbox;
    const QString documents = sandbox.path() + QStringLiteral("/Documents");
    QProcess kelvora;
    QVERIFY2(startWithNewDocument(kelvora), qPrintable(kelvora.errorString()));
    const auto stopLeftOver = qScopeGuard([&kelvora] {
        kelvora.kill();
        kelvora.waitForFinished();
    });
    QCOMPARE(ask(kelvora, typeCommand(QStringLiteral("Saved at a pause.\n"))), QByteArray("typed"));
    QTRY_VERIFY_WITH_TIMEOUT(anyDocumentHolds(documents, "Saved at a pause."), 20000);
    const QString document = documentsHolding(documents, "Saved at a pause.").value(0);

    // The document becomes a link to a file elsewhere, which the editor never writes through.
    const QString elsewhere = sandbox.path() + QStringLiteral("/Elsewhere.txt");
    QVERIFY(QFile::rename(document, elsewhere));
    QVERIFY(QFile::link(elsewhere, document));
    QCOMPARE(ask(kelvora, typeCommand(QStringLiteral("Typed after."))), QByteArray("typed"));
    QCOMPARE(::kill(pid_t(kelvora.processId()), SIGTERM), 0);
    QVERIFY(exitsCleanly(kelvora));

    QCOMPARE(QFileInfo(document).symLinkTarget(), elsewhere);
    QFile outside(elsewhere);
    QVERIFY(outside.open(QIODevice::ReadOnly));
    QCOMPARE(outside.readAll(), QByteArray("Saved at a pause.\n"));
    const QStringList copies = documentsHolding(documents, "Saved at a pause.\nTyped after.");
    QCOMPARE(copies.size(), 1);
    QCOMPARE(QFileInfo(copies.first()).path(), QFileInfo(document).path());
}

QTEST_MAIN(QuitInAppTest)
#include "tst_quitinapp.moc"
