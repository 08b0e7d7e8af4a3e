// The room Kelvora keeps in advance for unsaved text, as a hostile tester meets it: Kelvora's home
// on a small disk that fills up while the user types, the logout's SIGTERM, the runtime folder
// emptied by the logout, and a relaunch with room; and Documents on another disk, beside a folder
// others may write in, where another user planted things in the way.

#include "SmallDisk.h"
#include "TestSandbox.h"
#include "driven/DrivenKelvora.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A user that is not the one running the tests.
constexpr uid_t OtherUser = 65534;

// The link that opens the first launch's sample document to write in.
const QString OpenHello = QStringLiteral("kelvora://open/Hello.txt");

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList sharesIn(const QString &reserve) {
    return QDir(reserve).entryList({QStringLiteral("share-*")}, QDir::Files | QDir::System);
}

// Every entry below path, as lstat sees it (name, kind, owner, mode, size), one a line.
QStringList treeOf(const QString &path) {
    QStringList tree;
    QDirIterator entries(path,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    tree.append(path);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        struct stat status {};
        ::lstat(QFile::encodeName(entry).constData(), &status);
        // Only a regular file is read: a pipe would wait for a writer.
        const QByteArray contents = S_ISREG(status.st_mode) ? readBytes(entry) : QByteArray();
        tree.append(QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(QDir(path).relativeFilePath(entry))
                        .arg(status.st_mode, 0, 8)
                        .arg(status.st_uid)
                        .arg(status.st_size)
                        .arg(QString::fromUtf8(contents)));
    }
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    tree.append(QStringLiteral("%1 %2").arg(status.st_mode, 0, 8).arg(status.st_uid));
    return tree;
}

// A folder whose entries cannot change: immutable (chattr +i) where the file system and the
// test's rights allow it, else read-only to the program, which runs without root's override of
// file modes. Both refuse a rename in it, and neither stops a file in it from being written.
class Unchangeable {
public:
    explicit Unchangeable(const QString &path)
        : m_path(path) {
        m_immutable = setImmutable(true);
        if (!m_immutable)
            m_readOnly = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~Unchangeable() {
        if (m_immutable)
            setImmutable(false);
        if (m_readOnly)
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    Unchangeable(const Unchangeable &) = delete;
    Unchangeable &operator=(const Unchangeable &) = delete;

    bool isSet() const { return m_immutable || m_readOnly; }

private:
    bool setImmutable(bool on) const {
        const int fd =
            ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QString m_path;
    bool m_immutable = false;
    bool m_readOnly = false;
};

// A folder on a disk other than the test sandbox's: a small tmpfs where one may be mounted, else
// a folder in /dev/shm where that is another disk.
class AnotherDisk {
public:
    AnotherDisk()
        : m_disk(8 * 1024 * 1024) {
        if (m_disk.isMounted()) {
            m_path = m_disk.path();
            return;
        }
        m_shared.emplace(QStringLiteral("/dev/shm/kelvora-test-XXXXXX"));
        struct stat here {};
        struct stat there {};
        if (m_shared->isValid() &&
            ::stat(QFile::encodeName(QDir::tempPath()).constData(), &here) == 0 &&
            ::stat(QFile::encodeName(m_shared->path()).constData(), &there) == 0 &&
            here.st_dev != there.st_dev)
            m_path = m_shared->path();
    }

    // Null when there is no other disk here.
    QString path() const { return m_path; }
    QString whyNot() const {
        return m_disk.whyNot() + QStringLiteral(", and /dev/shm is no other disk");
    }

private:
    SmallDisk m_disk;
    std::optional<QTemporaryDir> m_shared;
    QString m_path;
};

bool giveToAnotherUser(const QString &path) {
    return ::lchown(QFile::encodeName(path).constData(), OtherUser, OtherUser) == 0;
}

bool writeFile(const QString &path, const QByteArray &contents) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

} // namespace

class RecoveryReserveInAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyTypedWordComesBackOnce_data();
    void everyTypedWordComesBackOnce();
    void nothingAnotherUserPutsInTheWayIsTaken_data();
    void nothingAnotherUserPutsInTheWayIsTaken();
};

void RecoveryReserveInAppTest::everyTypedWordComesBackOnce_data() {
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("logout"); // else the Quit key, and the runtime folder stays
    QTest::newRow("reserve untouched, logout") << QStringLiteral("untouched") << true;
    QTest::newRow("reserve untouched, Quit key") << QStringLiteral("untouched") << false;
    QTest::newRow("reserve removed while open, with room") << QStringLiteral("removed") << true;
    QTest::newRow("Recovered Texts refuses the move")
        << QStringLiteral("texts unchangeable") << true;
    QTest::newRow("the whole reserve unchangeable")
        << QStringLiteral("reserve unchangeable") << true;
    QTest::newRow("killed between the words and the move") << QStringLiteral("killed") << true;
    QTest::newRow("a relaunch that reopens the document") << QStringLiteral("relaunch") << true;
}

// The disk holding Documents and the reserve fills up while the last words are only in the
// editor, and Kelvora ends. Whatever stood in the reserve's way, the next launch with room brings
// every word into Documents, says so once, and keeps one share for the document it opens.
void RecoveryReserveInAppTest::everyTypedWordComesBackOnce() {
    QFETCH(QString, road);
    QFETCH(bool, logout);
    HomeOnSmallDisk onDisk;
    if (!onDisk.isReady())
        QSKIP(qPrintable(onDisk.whyNot()));
    SmallDisk &disk = onDisk.disk;
    const QString &home = onDisk.home;
    const QString reserve = home + QStringLiteral("/Library/Recovery Reserve");
    const QByteArray lastWords("Typed as the disk filled up.");
    const auto launch = [&home] {
        // Each launch opens what it remembers as well (Hello.txt, from the first launch on).
        auto kelvora = std::make_unique<DrivenKelvora>(
            home, DrivenKelvora::Rights::WithoutAccessOverride, QStringList{OpenHello});
        if (!kelvora->started())
            kelvora.reset();
        return kelvora;
    };
    // Typed, and waited for until the autosave has written it.
    const auto typeAndSave = [](DrivenKelvora &kelvora, const QByteArray &words) {
        return kelvora.type(QString::fromUtf8(words)) == "typed" &&
               QTest::qWaitFor([&] { return !kelvora.documentsHolding(words).isEmpty(); }, 20000);
    };

    std::optional<Unchangeable> unchangeable;
    {
        std::unique_ptr<DrivenKelvora> kelvora = launch();
        QVERIFY(kelvora);
        if (road == QLatin1String("relaunch")) {
            QVERIFY(typeAndSave(*kelvora, "Saved before the relaunch."));
            QVERIFY(kelvora->signal(SIGTERM));
            QVERIFY(kelvora->exitsCleanly());
            kelvora = launch();
            QVERIFY(kelvora);
        }
        QVERIFY(typeAndSave(*kelvora, "Saved at a pause."));
        // Whatever opened it (a first launch, a relaunch), the document holds one share.
        QTRY_COMPARE(sharesIn(reserve).size(), 1);
        if (road == QLatin1String("removed")) {
            QVERIFY(QDir(reserve).removeRecursively());
            // The next save, with room, makes it again.
            QVERIFY(typeAndSave(*kelvora, "Saved without the reserve."));
            QTRY_COMPARE(sharesIn(reserve).size(), 1);
        } else if (road == QLatin1String("texts unchangeable")) {
            unchangeable.emplace(reserve + QStringLiteral("/Recovered Texts"));
        } else if (road == QLatin1String("reserve unchangeable")) {
            unchangeable.emplace(reserve);
        } else if (road == QLatin1String("killed")) {
            QCOMPARE(kelvora->ask("hold-at-rename"), QByteArray("armed"));
        }
        QVERIFY(!unchangeable || unchangeable->isSet());

        QCOMPARE(kelvora->type(QString::fromUtf8(lastWords)), QByteArray("typed"));
        QVERIFY(disk.fill());
        if (logout)
            QVERIFY(kelvora->signal(SIGTERM));
        else
            QCOMPARE(kelvora->ask("quit-key"), QByteArray("pressed"));
        if (road == QLatin1String("killed")) {
            const QByteArray held = kelvora->nextLine();
            QVERIFY2(held.startsWith("held "), held.constData());
            QVERIFY(readBytes(QFile::decodeName(held.mid(5))).contains(lastWords));
            QVERIFY(kelvora->signal(SIGKILL));
            QVERIFY(kelvora->endsWithin(20000));
        } else {
            QVERIFY(kelvora->exitsCleanly());
        }
        QVERIFY(kelvora->documentsHolding(lastWords).isEmpty());
    }
    if (logout)
        QVERIFY(onDisk.emptyRuntimeFolder());
    disk.release();
    // As the tester found it: the reserve itself may change again by the next launch.
    if (road == QLatin1String("reserve unchangeable"))
        unchangeable.reset();

    std::unique_ptr<DrivenKelvora> later = launch();
    QVERIFY(later);
    const QString notice = QString::fromUtf8(later->ask("notice Unsaved Text Recovered"));
    QVERIFY2(notice.startsWith(QStringLiteral("notice Unsaved Text Recovered\t")),
             qPrintable(notice));
    QCOMPARE(later->ask("notices"), QByteArray("notices 1"));
    QCOMPARE(later->ask("alerts"), QByteArray("alerts 0"));
    const QStringList holding = later->documentsHolding(lastWords);
    QCOMPARE(holding.size(), 1);
    QVERIFY2(
        notice.contains(QStringLiteral("“%1”").arg(QFileInfo(holding.constFirst()).fileName())),
        qPrintable(notice));
    // Nothing of it waits outside Documents any more: no share holds words, and no copy is left.
    for (const QString &share : sharesIn(reserve))
        QCOMPARE(readBytes(reserve + QLatin1Char('/') + share).count('\0'),
                 QFileInfo(reserve + QLatin1Char('/') + share).size());
    QCOMPARE(
        QDir(reserve + QStringLiteral("/Recovered Texts")).entryList(QDir::Files | QDir::System),
        QStringList());

    // The notice takes no keys: typing goes on into the document, which tells nothing more.
    QVERIFY(typeAndSave(*later, "Typed after the relaunch."));
    QTRY_COMPARE(sharesIn(reserve).size(), 1);
    QCOMPARE(later->ask("notices"), QByteArray("notices 1"));
    QCOMPARE(later->ask("alerts"), QByteArray("alerts 0"));
}

void RecoveryReserveInAppTest::nothingAnotherUserPutsInTheWayIsTaken_data() {
    QTest::addColumn<QString>("planted");
    QTest::newRow("another user's folder, with a file in it") << QStringLiteral("file");
    QTest::newRow("a folder anyone may write, with a pipe in it") << QStringLiteral("pipe");
    QTest::newRow("another user's folder, with a link in it") << QStringLiteral("link inside");
    QTest::newRow("a link in the folder's place") << QStringLiteral("link");
}

// Documents lies on another disk than Kelvora's private folders, inside a folder others may write
// in (as when ~/Documents is a link into a shared, sticky folder), so the room for unsaved text is
// kept beside it. Another user
// was there first, where that room goes. Nothing they put there comes into Documents (from where
// the sync would upload it), nothing is written through their link, their pipe holds up neither
// the launch nor the quit, and the room is kept in a folder of the user's own, which Kelvora names.
void RecoveryReserveInAppTest::nothingAnotherUserPutsInTheWayIsTaken() {
    QFETCH(QString, planted);
    const AnotherDisk other;
    if (other.path().isEmpty())
        QSKIP(qPrintable(other.whyNot()));
    // Kelvora's home is the shared folder, where Documents is; its private folders are on the
    // sandbox's disk.
    const QString shared = other.path() + QStringLiteral("/shared");
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    const TestSandbox home;
    QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/Library")));
    QVERIFY(
        QFile::link(home.path() + QStringLiteral("/Library"), shared + QStringLiteral("/Library")));

    // Where the room would be kept, and a folder of the user's elsewhere that holds words.
    const QString reserve = shared + QStringLiteral("/.kelvora-recovery-reserve");
    const QString elsewhere = home.path() + QStringLiteral("/Elsewhere");
    const QString copyName = QStringLiteral("Hello (Other's conflicted copy 2026-01-02).txt");
    const QByteArray plantedWords("Planted words.");
    QVERIFY(QDir().mkpath(elsewhere + QStringLiteral("/Recovered Texts")));
    QVERIFY(writeFile(elsewhere + QStringLiteral("/Recovered Texts/") + copyName, plantedWords));
    if (planted == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, reserve));
    } else {
        QVERIFY(QDir().mkpath(reserve));
        QVERIFY(::chmod(QFile::encodeName(reserve).constData(), 0777) == 0);
        const QString texts = reserve + QStringLiteral("/Recovered Texts");
        if (planted == QLatin1String("link inside")) {
            QVERIFY(QFile::link(elsewhere + QStringLiteral("/Recovered Texts"), texts));
        } else {
            QVERIFY(QDir().mkpath(texts));
            QVERIFY(::chmod(QFile::encodeName(texts).constData(), 0777) == 0);
            const QString copy = texts + QLatin1Char('/') + copyName;
            if (planted == QLatin1String("pipe"))
                QVERIFY(::mkfifo(QFile::encodeName(copy).constData(), 0666) == 0);
            else
                QVERIFY(writeFile(copy, plantedWords) && giveToAnotherUser(copy));
        }
        if (planted != QLatin1String("pipe")) {
            for (const QString &entry : {texts, reserve}) {
                if (!giveToAnotherUser(entry))
                    QSKIP("giving a folder to another user needs root");
            }
        }
    }
    const QStringList plantedBefore = treeOf(reserve);
    const QStringList elsewhereBefore = treeOf(elsewhere);

    DrivenKelvora kelvora(shared, DrivenKelvora::Rights::AsStarted, QStringList{OpenHello});
    QVERIFY2(kelvora.started(), qPrintable(kelvora.errorString()));
    // Told at the launch: what was not used, and where the room is kept instead.
    const QString notice = QString::fromUtf8(kelvora.ask("notice Room for Unsaved Text"));
    QVERIFY2(notice.startsWith(QStringLiteral("notice Room for Unsaved Text\t")),
             qPrintable(notice));
    const QStringList places = QDir(shared).entryList(
        {QStringLiteral(".kelvora-recovery-reserve-*")}, QDir::Dirs | QDir::Hidden);
    QCOMPARE(places.size(), 1);
    const QString place = shared + QLatin1Char('/') + places.constFirst();
    QVERIFY2(notice.contains(QStringLiteral("“%1”").arg(reserve)) &&
                 notice.contains(QStringLiteral("“%1”").arg(place)),
             qPrintable(notice));
    QCOMPARE(QFileInfo(place).ownerId(), ::geteuid());
    QCOMPARE(QFileInfo(place).permissions() &
                 ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                   QFile::WriteUser | QFile::ExeUser),
             QFileDevice::Permissions());

    QCOMPARE(kelvora.ask("return-key"), QByteArray("pressed"));
    QCOMPARE(kelvora.type(QStringLiteral("Typed beside.")), QByteArray("typed"));
    QTRY_VERIFY_WITH_TIMEOUT(!kelvora.documentsHolding("Typed beside.").isEmpty(), 20000);
    QTRY_COMPARE(sharesIn(place).size(), 1);
    QVERIFY(kelvora.signal(SIGTERM));
    QVERIFY(kelvora.exitsCleanly());

    QCOMPARE(kelvora.documentsHolding(plantedWords), QStringList());
    QCOMPARE(treeOf(reserve), plantedBefore);
    QCOMPARE(treeOf(elsewhere), elsewhereBefore);
}

QTEST_MAIN(RecoveryReserveInAppTest)
#include "tst_recoveryreserveinapp.moc"
