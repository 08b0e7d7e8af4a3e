#include "editor/RecoveryReserve.h"
#include "platform/Sandbox.h"

#include "SmallDisk.h"
#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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

const QString Letter = QStringLiteral("/Documents/Letter.txt");

// A sandbox with the Documents folder a first launch makes: the reserve is kept on its disk.
struct DocumentsSandbox : TestSandbox {
    DocumentsSandbox() { QDir().mkpath(path() + QStringLiteral("/Documents")); }
};

// The number of a process that has ended.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// The mark a share's name carries for process pid: its number and start time.
QString markOf(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return QStringLiteral("%1.%2").arg(pid).arg(QString::fromLatin1(fields.value(19, "0")));
}

// A file in folder named as a share of the process whose mark this is (random: the share's own
// part of the name), holding contents and then zero bytes up to a share's least size.
QString shareFile(const QString &folder, const QString &mark, const QByteArray &contents,
                  const QString &random = QStringLiteral("0123456789ab")) {
    const QString path = folder + QStringLiteral("/share-%1-%2").arg(mark, random);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() ||
        !file.resize(RecoveryReserve::MinimumShareSize))
        return QString();
    return path;
}

QStringList sharesIn(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("share-*")}, QDir::Files);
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
    void oneShareStandsForEachDocument();
    void aShareThatWentIsMadeAgain_data();
    void aShareThatWentIsMadeAgain();
    void sharesOfEndedRunsGoOnlyOnceEmpty();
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
    const DocumentsSandbox sandbox;
    QString file;
    {
        RecoveryReserve::Share share;
        for (const qint64 bytes : {first, then}) {
            QVERIFY(share.keepRoomFor(sandbox.path() + Letter, bytes));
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
    const DocumentsSandbox sandbox;
    qputenv("KELVORA_HOME", QFile::encodeName(disk.path()));
    QVERIFY(QDir().mkpath(disk.path() + QStringLiteral("/Documents")));
    const QByteArray text = QByteArray("The last words, ").repeated(4096);
    RecoveryReserve::Share share;
    QVERIFY(share.keepRoomFor(disk.path() + Letter, text.size()));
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

// Whichever windows show a document, one share keeps its room: it stays while one of them does.
void RecoveryReserveTest::oneShareStandsForEachDocument() {
    const DocumentsSandbox sandbox;
    auto first = std::make_unique<RecoveryReserve::Share>();
    auto second = std::make_unique<RecoveryReserve::Share>();
    RecoveryReserve::Share other;
    QVERIFY(first->keepRoomFor(sandbox.path() + Letter, 10));
    QVERIFY(second->keepRoomFor(sandbox.path() + Letter, 10));
    QVERIFY(other.keepRoomFor(sandbox.path() + QStringLiteral("/Documents/Note.txt"), 10));
    const QString shared = first->filePath();
    QCOMPARE(second->filePath(), shared);
    QVERIFY(other.filePath() != shared);
    QCOMPARE(sharesIn(platform::Sandbox::recoveryReservePath()).size(), 2);
    first.reset();
    QVERIFY(QFileInfo::exists(shared));
    second.reset();
    QVERIFY(!QFileInfo::exists(shared));
}

void RecoveryReserveTest::aShareThatWentIsMadeAgain_data() {
    QTest::addColumn<QString>("gone");
    QTest::newRow("the share removed") << QStringLiteral("share");
    QTest::newRow("the reserve removed") << QStringLiteral("reserve");
    QTest::newRow("the share replaced by another file") << QStringLiteral("replaced");
}

// The reserve keeps itself: the room asked for next is there again, in a folder of the user's
// alone, and a file put in the share's place is left alone.
void RecoveryReserveTest::aShareThatWentIsMadeAgain() {
    QFETCH(QString, gone);
    const DocumentsSandbox sandbox;
    RecoveryReserve::Share share;
    QVERIFY(share.keepRoomFor(sandbox.path() + Letter, 10));
    const QString before = share.filePath();
    const QString reserve = QFileInfo(before).absolutePath();
    if (gone == QLatin1String("reserve")) {
        QVERIFY(QDir(reserve).removeRecursively());
    } else {
        QVERIFY(QFile::remove(before));
        if (gone == QLatin1String("replaced"))
            QVERIFY(!sandbox.writeFile(QDir(sandbox.path()).relativeFilePath(before), "Another's.")
                         .isEmpty());
    }

    QVERIFY(share.keepRoomFor(sandbox.path() + Letter, 10));
    const QString after = share.filePath();
    QVERIFY(after != before);
    QCOMPARE(QFileInfo(after).absolutePath(), reserve);
    QCOMPARE(QFileInfo(after).size(), RecoveryReserve::MinimumShareSize);
    QVERIFY(allocatedBytes(after) >= RecoveryReserve::MinimumShareSize);
    QCOMPARE(QFileInfo(reserve).permissions() &
                 ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                   QFile::WriteUser | QFile::ExeUser),
             QFileDevice::Permissions());
    if (gone == QLatin1String("replaced"))
        QCOMPARE(readBytes(before), QByteArray("Another's."));
    else
        QVERIFY(!QFileInfo::exists(before));
}

// A share an ended run left is removed only when it holds nothing; one that holds words stays
// for the launch that brings them in, under its document's name where the disk kept it. A
// running process's share is not touched.
void RecoveryReserveTest::sharesOfEndedRunsGoOnlyOnceEmpty() {
    const DocumentsSandbox sandbox;
    const QString reserve = platform::Sandbox::recoveryReservePath();
    QVERIFY(!reserve.isEmpty());
    const QString ended = markOf(endedProcess());
    const QString empty = shareFile(reserve, ended, QByteArray());
    const QString words = shareFile(reserve, ended, "Kept words.", QStringLiteral("ba9876543210"));
    const QString running = shareFile(reserve, markOf(::getppid()), QByteArray());
    // An earlier version's name: the process's number and a count.
    const QString earlier = reserve + QStringLiteral("/share-%1-1").arg(qint64(endedProcess()));
    QFile earlierFile(earlier);
    QVERIFY(earlierFile.open(QIODevice::WriteOnly) &&
            earlierFile.resize(RecoveryReserve::MinimumShareSize));
    earlierFile.close();
    QVERIFY(!empty.isEmpty() && !words.isEmpty() && !running.isEmpty());
    const QByteArray name("Letter.txt");
    const bool named = ::setxattr(QFile::encodeName(words).constData(), "user.kelvora.document",
                                  name.constData(), size_t(name.size()), 0) == 0;

    RecoveryReserve::Share share;
    QVERIFY(share.keepRoomFor(sandbox.path() + Letter, 10));
    QVERIFY(!QFileInfo::exists(empty));
    QVERIFY(!QFileInfo::exists(earlier));
    QVERIFY(QFileInfo::exists(words));
    QVERIFY(QFileInfo::exists(running));
    const QList<RecoveryReserve::LeftWords> left = RecoveryReserve::wordsLeftInShares();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.constFirst().share, words);
    QCOMPARE(left.constFirst().bytes, QByteArray("Kept words."));
    QCOMPARE(left.constFirst().name,
             named ? QStringLiteral("Letter.txt") : QStringLiteral("Recovered Text.txt"));
}

QTEST_GUILESS_MAIN(RecoveryReserveTest)
#include "tst_recoveryreserve.moc"
