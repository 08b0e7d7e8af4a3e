// Kelvora's end as its process meets it: the program main runs, in a process of its own, typed
// into and then ended by a logout's SIGTERM, a terminal's Ctrl+C (SIGINT) or hang-up (SIGHUP),
// the Quit key, or the desktop closing its last window. Every typed word is in the file after.

#include "TestSandbox.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

namespace {

const QString Typed = QStringLiteral("Every word typed is kept.\nEven the last one");
const QByteArray TypedOnDisk = "Every word typed is kept.\nEven the last one";

// The Documents files that hold text.
bool anyDocumentHolds(const QString &documents, const QByteArray &text) {
    QDirIterator files(documents, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
    }
    return false;
}

} // namespace

class QuitInAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyTypedWordIsSavedOnTheWayOut_data();
    void everyTypedWordIsSavedOnTheWayOut();

private:
    // Writes command to the running program and waits for its one-line answer.
    static QByteArray ask(QProcess &kelvora, const QByteArray &command);
};

QByteArray QuitInAppTest::ask(QProcess &kelvora, const QByteArray &command) {
    kelvora.write(command + '\n');
    const bool answered = QTest::qWaitFor(
        [&] { return kelvora.canReadLine() || kelvora.state() != QProcess::Running; }, 60000);
    return answered ? kelvora.readLine().trimmed() : QByteArray("no answer");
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

    // The desktop's "New File" action: a new document, open in the editor.
    QProcess kelvora;
    kelvora.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    kelvora.start(QStringLiteral(KELVORA_DRIVEN),
                  {QStringLiteral("--activity"), QStringLiteral("com.zt.Corvane.newFile")});
    QVERIFY2(kelvora.waitForStarted(), qPrintable(kelvora.errorString()));
    const auto stopLeftOver = qScopeGuard([&kelvora] {
        kelvora.kill();
        kelvora.waitForFinished();
    });
    QCOMPARE(ask(kelvora, "type " + Typed.toUtf8().replace("\n", "\\n")), QByteArray("typed"));
    // Still only in the editor: the autosave waits for a pause in the typing.
    QVERIFY(!anyDocumentHolds(documents, "the last one"));

    if (signalNumber != 0)
        QCOMPARE(::kill(pid_t(kelvora.processId()), signalNumber), 0);
    else
        ask(kelvora, command);
    QVERIFY(kelvora.waitForFinished(60000));
    QCOMPARE(kelvora.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kelvora.exitCode(), 0);
    QVERIFY2(anyDocumentHolds(documents, TypedOnDisk), "the typed words are not in any document");
}

QTEST_MAIN(QuitInAppTest)
#include "tst_quitinapp.moc"
