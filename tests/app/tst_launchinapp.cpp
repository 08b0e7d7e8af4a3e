// Kelvora launched as the desktop launches a kelvora:// link: the program main runs, in a process
// of its own, with the link's whole text as an argument. The system shows every process's
// arguments to every user of the machine (/proc/<pid>/cmdline, ps); once the launch has read
// them, they hold the program's name alone, in the first instance for as long as it runs and in
// a later launch while it hands the link over to the running one.

#include "TestSandbox.h"

#include "platform/instance/InstanceServer.h"
#include "platform/instance/SingleInstance.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString Link = QStringLiteral("kelvora://create?body=Dear%20diary%2C%20nobody%20else%20reads"
                                    "%20this.");
const QByteArray LinkText = "nobody else reads this";

// The arguments of process pid as any user reads them, program first; empty when it is gone.
QList<QByteArray> commandLineOf(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray all = file.readAll();
    if (all.endsWith('\0'))
        all.chop(1);
    return all.split('\0');
}

// What of them is not the program's name, or an empty argument.
QList<QByteArray> shownArguments(const QList<QByteArray> &commandLine) {
    QList<QByteArray> shown;
    for (qsizetype index = 1; index < commandLine.size(); ++index) {
        if (!commandLine.at(index).isEmpty())
            shown.append(commandLine.at(index));
    }
    return shown;
}

// The Documents files that hold text.
QStringList documentsHolding(const QString &documents, const QByteArray &text) {
    QStringList holding;
    QDirIterator files(documents, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            holding << file.fileName();
    }
    return holding;
}

// Kelvora as main runs it, in the test's sandbox, launched with arguments; ended at the end.
class LaunchedKelvora {
public:
    explicit LaunchedKelvora(const QStringList &arguments) {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral(KELVORA_PROGRAM), arguments);
    }
    ~LaunchedKelvora() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(30000))
                m_process.kill();
            m_process.waitForFinished();
        }
    }
    LaunchedKelvora(const LaunchedKelvora &) = delete;
    LaunchedKelvora &operator=(const LaunchedKelvora &) = delete;

    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

} // namespace

class LaunchInAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theLinkIsCarriedOutAndGoneFromTheCommandLine();
    void aLaterLaunchHandsTheLinkOverWithoutShowingIt();
    void aFileHandedOverKeepsItsReadersInDocuments_data();
    void aFileHandedOverKeepsItsReadersInDocuments();
};

void LaunchInAppTest::theLinkIsCarriedOutAndGoneFromTheCommandLine() {
    TestSandbox sandbox;
    LaunchedKelvora kelvora({Link});
    QVERIFY2(kelvora.process().waitForStarted(), qPrintable(kelvora.process().errorString()));
    const QString documents = sandbox.path() + QStringLiteral("/Documents");
    // The link was read and carried out: its text is in a new document.
    QTRY_COMPARE_WITH_TIMEOUT(documentsHolding(documents, LinkText).size(), 1, 60000);
    QCOMPARE(kelvora.process().state(), QProcess::Running);

    const QList<QByteArray> commandLine = commandLineOf(kelvora.process().processId());
    QVERIFY(!commandLine.isEmpty());
    QVERIFY(commandLine.first().endsWith("kelvora"));
    QCOMPARE(shownArguments(commandLine), QList<QByteArray>());
}

// The test is the running instance: the later launch waits for its answer, and meanwhile shows
// nothing of the link it handed over.
void LaunchInAppTest::aLaterLaunchHandsTheLinkOverWithoutShowingIt() {
    TestSandbox sandbox;
    platform::InstanceServer running;
    QList<platform::LaunchMessage> received;
    qint64 laterPid = 0;
    QList<QByteArray> whileWaiting;
    running.setHandler([&](const platform::LaunchMessage &message) {
        received.append(message);
        whileWaiting = commandLineOf(laterPid);
        return platform::LaunchReply{true, {}};
    });
    platform::Error error;
    QVERIFY2(running.listen(platform::SingleInstance::defaultServerName(), &error),
             qPrintable(error.description()));

    LaunchedKelvora later({Link});
    QVERIFY2(later.process().waitForStarted(), qPrintable(later.process().errorString()));
    laterPid = later.process().processId();
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 60000);
    QCOMPARE(received.first().arguments, QStringList{Link});
    QVERIFY(!whileWaiting.isEmpty());
    QCOMPARE(shownArguments(whileWaiting), QList<QByteArray>());

    // Handed over, it ends (perhaps already, while the event loop ran above); it carried out
    // nothing itself.
    QTRY_COMPARE_WITH_TIMEOUT(later.process().state(), QProcess::NotRunning, 60000);
    QCOMPARE(later.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(later.process().exitCode(), 0);
    QVERIFY(documentsHolding(sandbox.path() + QStringLiteral("/Documents"), LinkText).isEmpty());
}

void LaunchInAppTest::aFileHandedOverKeepsItsReadersInDocuments_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("kept from others") << 0600;
    QTest::newRow("readable by all") << 0644;
}

// A file given on the command line is copied into Documents (by way of Kelvora's Inbox) with the
// readers it had: a diary kept from others is not readable by them in Documents, nor on the way.
void LaunchInAppTest::aFileHandedOverKeepsItsReadersInDocuments() {
    QFETCH(int, mode);
    TestSandbox sandbox;
    const mode_t umask = ::umask(022);
    const auto restored = qScopeGuard([umask] { ::umask(umask); });
    const QString diary = sandbox.writeFile(QStringLiteral("elsewhere/Diary.txt"), LinkText);
    QVERIFY(QFile::setPermissions(
        diary, QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner) |
                   (mode == 0644 ? QFile::ReadGroup | QFile::ReadOther : QFile::Permissions())));
    LaunchedKelvora kelvora({diary});
    QVERIFY2(kelvora.process().waitForStarted(), qPrintable(kelvora.process().errorString()));
    const QString documents = sandbox.path() + QStringLiteral("/Documents");
    QTRY_COMPARE_WITH_TIMEOUT(documentsHolding(documents, LinkText).size(), 1, 60000);
    const QString copy = documentsHolding(documents, LinkText).constFirst();
    QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("Diary.txt"));
    struct stat status {};
    QCOMPARE(::lstat(QFile::encodeName(copy).constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 0777), mode);
    // Once the copy on its way in is gone, nothing else of the sandbox holds the diary's words
    // but the diary itself.
    const auto elsewhere = [&] {
        QStringList holding = documentsHolding(sandbox.path(), LinkText);
        holding.removeAll(diary);
        return holding;
    };
    QTRY_COMPARE_WITH_TIMEOUT(elsewhere(), QStringList{copy}, 10000);
}

QTEST_GUILESS_MAIN(LaunchInAppTest)
#include "tst_launchinapp.moc"
