#include "editor/RecoveryReserve.h"
#include "platform/Sandbox.h"

#include "SmallDisk.h"
#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The bytes the file system holds for path (a sparse file holds fewer than its size).
qint64 allocatedBytes(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0
               ? qint64(status.st_blocks) * 512
               : -1;
}

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The number of a process that has ended.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

// The room kept on Documents' disk for the text of each open document: really held on the disk
// (not a sparse promise), following the text's size, and taking the text's copy when nothing else
// on the disk can.
class RecoveryReserveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aShareHoldsRoomForItsText_data();
    void aShareHoldsRoomForItsText();
    void aFullDiskStillTakesTheCopy();
    void sharesOfEndedRunsAreRemoved();
};

void RecoveryReserveTest::aShareHoldsRoomForItsText_data() {
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("then");
    const qint64 large = qint64(12) << 20;
    QTest::newRow("an empty text") << qint64(0) << qint64(0);
    QTest::newRow("a text that grows large") << qint64(1000) << large;
    QTest::newRow("a large text cut short") << large << qint64(1000);
}

void RecoveryReserveTest::aShareHoldsRoomForItsText() {
    QFETCH(qint64, first);
    QFETCH(qint64, then);
    const TestSandbox sandbox;
    QString file;
    {
        RecoveryReserve::Share share;
        for (const qint64 bytes : {first, then}) {
            share.keepRoomFor(bytes);
            file = share.filePath();
            QVERIFY(!file.isEmpty());
            QVERIFY2(share.size() >= std::max(bytes, RecoveryReserve::MinimumShareSize),
                     qPrintable(QString::number(share.size())));
            // No more than a few times what is needed is held.
            QVERIFY(share.size() <= std::max(3 * bytes, 2 * RecoveryReserve::MinimumShareSize));
            QCOMPARE(QFileInfo(file).size(), share.size());
            QVERIFY(allocatedBytes(file) >= share.size());
        }
        QCOMPARE(QFileInfo(file).absolutePath(), platform::Sandbox::recoveryReservePath());
        QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFileDevice::Permissions());
    }
    QVERIFY(!QFileInfo::exists(file));
}

void RecoveryReserveTest::aFullDiskStillTakesTheCopy() {
    SmallDisk disk(8 * 1024 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const TestSandbox sandbox;
    qputenv("KELVORA_HOME", QFile::encodeName(disk.path()));
    const QByteArray text = QByteArray("The last words, ").repeated(4096);
    RecoveryReserve::Share share;
    share.keepRoomFor(text.size());
    QVERIFY(!share.filePath().isEmpty());
    QVERIFY(disk.fill());
    QFile elsewhere(disk.path() + QStringLiteral("/Documents/elsewhere.txt"));
    QVERIFY(elsewhere.open(QIODevice::WriteOnly));
    QCOMPARE(elsewhere.write(text), -1);

    platform::Error error;
    const QString copy = share.writeCopy(QStringLiteral("Letter.txt"), text, &error);
    QVERIFY2(!copy.isNull(), qPrintable(error.description()));
    QCOMPARE(QFileInfo(copy).absolutePath(), RecoveryReserve::recoveredTextsFolder());
    QVERIFY(QFileInfo(copy).fileName().startsWith(QStringLiteral("Letter (")));
    QCOMPARE(readBytes(copy), text);
    QVERIFY(share.filePath().isEmpty());
    // A second copy finds no room kept for it, and says so.
    QVERIFY(share.writeCopy(QStringLiteral("Letter.txt"), text, &error).isNull());
    QVERIFY(error);
}

void RecoveryReserveTest::sharesOfEndedRunsAreRemoved() {
    const TestSandbox sandbox;
    const QString reserve = platform::Sandbox::recoveryReservePath();
    QVERIFY(!reserve.isEmpty());
    const QString ended = reserve + QStringLiteral("/share-%1-1").arg(qint64(endedProcess()));
    const QString running = reserve + QStringLiteral("/share-%1-1").arg(qint64(::getppid()));
    for (const QString &path : {ended, running}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    RecoveryReserve::Share share;
    share.keepRoomFor(10);
    QVERIFY(!QFileInfo::exists(ended));
    QVERIFY(QFileInfo::exists(running));
}

QTEST_GUILESS_MAIN(RecoveryReserveTest)
#include "tst_recoveryreserve.moc"
