#include "platform/SafeFileWrite.h"

#include "platform/CloudKeyValueStore.h"
#include "platform/PrivateKeychainFile.h"
#include "platform/Sandbox.h"
#include "platform/TemporaryFiles.h"
#include "platform/UserDefaults.h"

#include "NotARegularFile.h"
#include "SmallDisk.h"
#include "TestSandbox.h"
#include "Watchdog.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using platform::SafeFileWrite;
namespace TemporaryFiles = platform::TemporaryFiles;

namespace {

QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

mode_t modeOf(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// Every entry of the folder but the ones named.
QStringList othersIn(const QString &folder, const QStringList &expected) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    for (const QString &name : expected) {
        names.removeAll(name);
    }
    return names;
}

// Every file below folder whose name is a temporary file's.
QStringList temporaryFilesBelow(const QString &folder) {
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (TemporaryFiles::isTemporaryName(it.fileName())) {
            found.append(it.filePath());
        }
    }
    return found;
}

bool writeFile(const QString &path, const QByteArray &contents) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// A disk whose flush fails, as a network or copy-on-write disk's can when the data is written
// back: every fsync() and fdatasync() of a file below this folder fails with EIO. The two
// definitions at the end of this file stand in for the C library's in this test, for Qt's calls
// too.
QString &failingFlushFolder() {
    static QString folder;
    return folder;
}

bool flushFails(int fd) {
    const QString &folder = failingFlushFolder();
    if (folder.isEmpty()) {
        return false;
    }
    char target[PATH_MAX];
    const ssize_t size = ::readlink(
        QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target, sizeof target);
    return size > 0 &&
           QFile::decodeName(QByteArray(target, size)).startsWith(folder + QLatin1Char('/'));
}

int flushOrFail(const char *name, int fd) {
    if (flushFails(fd)) {
        errno = EIO;
        return -1;
    }
    const auto flush = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, name));
    return flush(fd);
}

// Sets the umask for the life of the object.
struct Umask {
    mode_t previous;
    explicit Umask(mode_t mask)
        : previous(::umask(mask)) {}
    ~Umask() { ::umask(previous); }
};

} // namespace

class SafeFileWriteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void refusals_data();
    void refusals();
    void newFilesFollowTheUmaskReplacedFilesKeepTheirMode();
    void longestNameFits();
    void finishedTemporaryFileTakesItsPlace();
    void modificationDateIsGiven();
    void givenPermissionsHoldFromTheStart();
    void unfinishedFilesAreTheOwnersAlone_data();
    void unfinishedFilesAreTheOwnersAlone();
    void finishedDownloadsTakeTheDocumentsMode();
    void privateFilesAreMadeNewInAFolderOfTheUsersOwn_data();
    void privateFilesAreMadeNewInAFolderOfTheUsersOwn();
    void copiesAreWrittenInPieces();
    void aCopyOfWhatIsNotARegularFileIsRefusedAtOnce_data();
    void aCopyOfWhatIsNotARegularFileIsRefusedAtOnce();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void settingsMirrorAndKeychainKeepTheirContents_data();
    void settingsMirrorAndKeychainKeepTheirContents();
    void leftoversOfEndedProcessesAreRemoved();
    void aReplacedFileUnderATemporaryNameIsHandedOver();
    void aLongRunsRecordKeepsWhatMayStillBeThere();

private:
    std::unique_ptr<TestSandbox> m_sandbox;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void SafeFileWriteTest::init() {
    // The list of folders outside the sandbox that held temporary files lies in the sandbox.
    m_sandbox.reset();
    m_sandbox = std::make_unique<TestSandbox>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void SafeFileWriteTest::refusals_data() {
    QTest::addColumn<QString>("standing"); // what stands at the path: file, link, dangling, folder
    QTest::addColumn<bool>("create");      // create rather than replace
    QTest::addColumn<int>("code");         // 0: written
    QTest::newRow("replace a file") << "file" << false << 0;
    QTest::newRow("replace nothing") << "" << false << 0;
    QTest::newRow("replace through a link") << "link" << false << int(SafeFileWrite::SymbolicLink);
    QTest::newRow("replace a dangling link")
        << "dangling" << false << int(SafeFileWrite::SymbolicLink);
    QTest::newRow("replace a folder") << "folder" << false << int(SafeFileWrite::NotAFile);
    QTest::newRow("replace in a missing folder")
        << "no folder" << false << int(SafeFileWrite::NoFolder);
    QTest::newRow("create new") << "" << true << 0;
    QTest::newRow("create over a file") << "file" << true << int(SafeFileWrite::AlreadyExists);
    QTest::newRow("create over a link") << "link" << true << int(SafeFileWrite::SymbolicLink);
    QTest::newRow("create over a dangling link")
        << "dangling" << true << int(SafeFileWrite::SymbolicLink);
}

void SafeFileWriteTest::refusals() {
    QFETCH(QString, standing);
    QFETCH(bool, create);
    QFETCH(int, code);
    const QString target = path(QStringLiteral("target.txt"));
    QFile targetFile(target);
    QVERIFY(targetFile.open(QIODevice::WriteOnly));
    targetFile.write("the target's own text");
    targetFile.close();
    QString written = path(QStringLiteral("written.txt"));
    if (standing == u"file") {
        QVERIFY(QFile::copy(target, written));
    } else if (standing == u"link") {
        QVERIFY(QFile::link(target, written));
    } else if (standing == u"dangling") {
        QVERIFY(QFile::link(path(QStringLiteral("nowhere.txt")), written));
    } else if (standing == u"folder") {
        QVERIFY(QDir().mkpath(written));
    } else if (standing == u"no folder") {
        written = path(QStringLiteral("missing/written.txt"));
    }

    platform::Error error;
    const bool ok = create ? SafeFileWrite::create(written, "new text", &error)
                           : SafeFileWrite::replace(written, "new text", &error);
    QCOMPARE(ok, code == 0);
    QCOMPARE(error.code(), code);
    if (code != 0) {
        QCOMPARE(error.domain(), platform::SafeFileWriteErrorDomain);
        QVERIFY(!error.description().isEmpty());
    } else {
        QCOMPARE(contentsOf(written), QByteArray("new text"));
    }
    // The target of a link is never written, and no temporary file is left behind.
    QCOMPARE(contentsOf(target), QByteArray("the target's own text"));
    QCOMPARE(othersIn(m_dir->path(), {"target.txt", "written.txt"}), QStringList());
}

void SafeFileWriteTest::newFilesFollowTheUmaskReplacedFilesKeepTheirMode() {
    const Umask umask(077);
    const QString created = path(QStringLiteral("private.txt"));
    QVERIFY(SafeFileWrite::create(created, "a"));
    QCOMPARE(modeOf(created), mode_t(0600));

    const QString shared = path(QStringLiteral("shared.txt"));
    QVERIFY(SafeFileWrite::create(shared, "a"));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0644) == 0);
    QVERIFY(SafeFileWrite::replace(shared, "b"));
    QCOMPARE(modeOf(shared), mode_t(0644));
    QCOMPARE(contentsOf(shared), QByteArray("b"));
}

void SafeFileWriteTest::longestNameFits() {
    // 255 bytes: the most a name may have. The temporary name must not grow with it.
    const QString name = QString(250, QLatin1Char('n')) + QStringLiteral(".text");
    QCOMPARE(QFile::encodeName(name).size(), 255);
    QVERIFY(SafeFileWrite::create(path(name), "first"));
    QVERIFY(SafeFileWrite::replace(path(name), "second"));
    QCOMPARE(contentsOf(path(name)), QByteArray("second"));
    QVERIFY(QFile::encodeName(QFileInfo(SafeFileWrite::temporaryPathFor(path(name))).fileName())
                .size() < 64);
}

void SafeFileWriteTest::finishedTemporaryFileTakesItsPlace() {
    const QString target = path(QStringLiteral("a.txt"));
    const QString temporary = SafeFileWrite::temporaryPathFor(target);
    QVERIFY(SafeFileWrite::isTemporaryName(QFileInfo(temporary).fileName()));
    QVERIFY(!SafeFileWrite::isTemporaryName(QStringLiteral("a.txt")));
    QFile file(temporary);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("downloaded");
    file.close();

    QVERIFY(SafeFileWrite::createFrom(temporary, target));
    QVERIFY(!QFile::exists(temporary));
    QCOMPARE(contentsOf(target), QByteArray("downloaded"));

    // Creating refuses to replace; the caller keeps its temporary file.
    QVERIFY(QFile::copy(target, temporary));
    platform::Error error;
    QVERIFY(!SafeFileWrite::createFrom(temporary, target, &error));
    QCOMPARE(error.code(), int(SafeFileWrite::AlreadyExists));
    QVERIFY(QFile::exists(temporary));
    QVERIFY(SafeFileWrite::replaceWith(temporary, target));
    QVERIFY(!QFile::exists(temporary));
    QVERIFY(!SafeFileWrite::replaceWith(temporary, target, &error));
    QCOMPARE(error.code(), int(SafeFileWrite::NoSource));
}

void SafeFileWriteTest::modificationDateIsGiven() {
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
    const QString target = path(QStringLiteral("dated.txt"));
    QVERIFY(SafeFileWrite::replace(target, "x", nullptr, {date}));
    QCOMPARE(QFileInfo(target).lastModified().toSecsSinceEpoch(), date.toSecsSinceEpoch());
}

void SafeFileWriteTest::givenPermissionsHoldFromTheStart() {
    const Umask umask(0);
    SafeFileWrite::Options secret;
    secret.permissions = 0600;
    const QString created = path(QStringLiteral("secret.json"));
    QVERIFY(SafeFileWrite::create(created, "a", nullptr, secret));
    QCOMPARE(modeOf(created), mode_t(0600));
    // A given mode wins over the replaced file's own.
    const QString wide = path(QStringLiteral("wide.json"));
    QVERIFY(SafeFileWrite::create(wide, "a"));
    QCOMPARE(modeOf(wide), mode_t(0666));
    QVERIFY(SafeFileWrite::replace(wide, "b", nullptr, secret));
    QCOMPARE(modeOf(wide), mode_t(0600));
}

void SafeFileWriteTest::unfinishedFilesAreTheOwnersAlone_data() {
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<int>("standing");   // the mode of the file replaced
    QTest::addColumn<int>("source");     // the mode of the file copied
    QTest::addColumn<int>("given");      // Options::permissions
    QTest::addColumn<int>("unfinished"); // the mode of the file while it is written
    QTest::addColumn<int>("finished");
    QTest::newRow("a new copy of a shared file") << false << -1 << 0644 << -1 << 0600 << 0644;
    QTest::newRow("a new copy of a private file") << false << -1 << 0600 << -1 << 0600 << 0600;
    QTest::newRow("a new copy of a file the group may read")
        << false << -1 << 0640 << -1 << 0600 << 0640;
    // The user goes on writing in the copy.
    QTest::newRow("a new copy of a read-only file") << false << -1 << 0444 << -1 << 0600 << 0644;
    QTest::newRow("a new file of a given mode") << false << -1 << 0600 << 0644 << 0600 << 0644;
    QTest::newRow("a shared file replaced") << true << 0644 << 0600 << -1 << 0600 << 0644;
    QTest::newRow("a private file replaced") << true << 0600 << 0644 << -1 << 0600 << 0600;
    QTest::newRow("a read-only file replaced") << true << 0400 << 0644 << -1 << 0400 << 0400;
}

// A file is written into a temporary file beside it, which is the owner's alone until it is whole:
// never as open as the file it becomes may be, never more open than the document. Its mode is
// looked at once it holds every byte, before it gets its own.
void SafeFileWriteTest::unfinishedFilesAreTheOwnersAlone() {
    QFETCH(bool, replacing);
    QFETCH(int, standing);
    QFETCH(int, source);
    QFETCH(int, given);
    QFETCH(int, unfinished);
    QFETCH(int, finished);
    const Umask umask(022);
    const QString sourcePath = path(QStringLiteral("source.txt"));
    const QByteArray letter = "The first half of a private letter, and the second.";
    QVERIFY(writeFile(sourcePath, letter));
    QCOMPARE(::chmod(QFile::encodeName(sourcePath).constData(), mode_t(source)), 0);
    const QString target = path(QStringLiteral("target.txt"));
    if (standing >= 0) {
        QVERIFY(writeFile(target, "the old text"));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(standing)), 0);
    }
    SafeFileWrite::Options options;
    options.permissions = given;
    QString temporary;
    int unfinishedMode = -1;
    SafeFileWrite::setTestHooks({[&](const QString &filled) {
        temporary = filled;
        unfinishedMode = int(modeOf(filled));
    }});
    const auto unhooked = qScopeGuard([] { SafeFileWrite::setTestHooks({}); });

    platform::Error error;
    const bool written = replacing
                             ? SafeFileWrite::replaceWithCopy(sourcePath, target, &error, options)
                             : SafeFileWrite::createCopy(sourcePath, target, &error, options);
    QVERIFY2(written, qPrintable(error.description()));
    QVERIFY(SafeFileWrite::isTemporaryName(QFileInfo(temporary).fileName()));
    QCOMPARE(unfinishedMode, unfinished);
    QCOMPARE(contentsOf(target), letter);
    QCOMPARE(int(modeOf(target)), finished);
    QVERIFY(!QFileInfo::exists(temporary));
}

// A download is made the user's alone (see DownloadStream); in its place it takes the mode of the
// file it replaces, or the umask's when it is new.
void SafeFileWriteTest::finishedDownloadsTakeTheDocumentsMode() {
    const Umask umask(022);
    const auto downloaded = [this](const QByteArray &contents) {
        const QString temporary = SafeFileWrite::temporaryPathFor(path(QStringLiteral("x")));
        return writeFile(temporary, contents) &&
                       ::chmod(QFile::encodeName(temporary).constData(), 0600) == 0
                   ? temporary
                   : QString();
    };
    const QString created = path(QStringLiteral("new.txt"));
    QVERIFY(SafeFileWrite::createFrom(downloaded("new"), created));
    QCOMPARE(modeOf(created), mode_t(0644));

    const QString replaced = path(QStringLiteral("replaced.txt"));
    QVERIFY(writeFile(replaced, "old"));
    QCOMPARE(::chmod(QFile::encodeName(replaced).constData(), 0640), 0);
    QVERIFY(SafeFileWrite::replaceWith(downloaded("newer"), replaced));
    QCOMPARE(modeOf(replaced), mode_t(0640));
    QCOMPARE(contentsOf(replaced), QByteArray("newer"));

    // One that cannot take its place stays with the caller as it was: the user's alone.
    const QString kept = downloaded("kept");
    QVERIFY(!SafeFileWrite::createFrom(kept, created));
    QCOMPARE(modeOf(kept), mode_t(0600));
}

void SafeFileWriteTest::privateFilesAreMadeNewInAFolderOfTheUsersOwn_data() {
    QTest::addColumn<QString>("standing"); // what stands at the name beforehand
    QTest::addColumn<QString>("folder");   // own, group or others (who may write too), link
    QTest::addColumn<int>("error");        // 0: made
    QTest::newRow("a free name") << ""
                                 << "own" << 0;
    QTest::newRow("a symbolic link planted") << "symbolic link"
                                             << "own" << EEXIST;
    QTest::newRow("a dangling link planted") << "dangling link"
                                             << "own" << EEXIST;
    QTest::newRow("a hard link planted") << "hard link"
                                         << "own" << EEXIST;
    QTest::newRow("a file in the way") << "file"
                                       << "own" << EEXIST;
    QTest::newRow("a folder its group may write to") << ""
                                                     << "group" << EPERM;
    QTest::newRow("a folder others may write to") << ""
                                                  << "others" << EPERM;
    QTest::newRow("a folder reached through a link") << ""
                                                     << "link" << ENOTDIR;
}

// The scratch file of a long text is made new, with nothing followed, in a folder no one else can
// write to: whatever was put at its name is neither written into nor emptied.
void SafeFileWriteTest::privateFilesAreMadeNewInAFolderOfTheUsersOwn() {
    QFETCH(QString, standing);
    QFETCH(QString, folder);
    QFETCH(int, error);
    const Umask umask(0);
    const QString victim = path(QStringLiteral("letter.txt"));
    QVERIFY(writeFile(victim, "the user's letter"));
    QString place = path(QStringLiteral("scratch"));
    QVERIFY(QDir().mkpath(place));
    const mode_t mode = folder == u"group" ? 0770 : folder == u"others" ? 0703 : 0700;
    QCOMPARE(::chmod(QFile::encodeName(place).constData(), mode), 0);
    if (folder == u"link") {
        QVERIFY(QFile::link(place, path(QStringLiteral("linked"))));
        place = path(QStringLiteral("linked"));
    }
    const QString name = TemporaryFiles::newName(TemporaryFiles::ScratchPrefix);
    const QString at = place + QLatin1Char('/') + name;
    if (standing == u"symbolic link") {
        QVERIFY(QFile::link(victim, at));
    } else if (standing == u"dangling link") {
        QVERIFY(QFile::link(path(QStringLiteral("nowhere.txt")), at));
    } else if (standing == u"hard link") {
        QCOMPARE(::link(QFile::encodeName(victim).constData(), QFile::encodeName(at).constData()),
                 0);
    } else if (standing == u"file") {
        QVERIFY(writeFile(at, "someone's file"));
    }

    errno = 0;
    const int fd = TemporaryFiles::createPrivateFile(place, name);
    const int code = errno;
    const auto closed = qScopeGuard([fd] {
        if (fd >= 0)
            ::close(fd);
    });
    QCOMPARE(fd >= 0 ? 0 : code, error);
    if (fd >= 0) {
        QCOMPARE(modeOf(at), mode_t(0600));
        QCOMPARE(::write(fd, "base", 4), ssize_t(4));
        QCOMPARE(contentsOf(at), QByteArray("base"));
    }
    QCOMPARE(contentsOf(victim), QByteArray("the user's letter"));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("nowhere.txt"))));
    if (standing == u"file")
        QCOMPARE(contentsOf(at), QByteArray("someone's file"));
}

void SafeFileWriteTest::copiesAreWrittenInPieces() {
    QByteArray large;
    for (int i = 0; large.size() < 3 * 1024 * 1024 + 17; ++i) {
        large += QByteArray::number(i) + ' ';
    }
    const QString source = path(QStringLiteral("source.txt"));
    QVERIFY(writeFile(source, large));
    const QString copy = path(QStringLiteral("copy.txt"));
    QVERIFY(SafeFileWrite::createCopy(source, copy));
    QCOMPARE(contentsOf(copy), large);
    platform::Error error;
    QVERIFY(!SafeFileWrite::createCopy(source, copy, &error));
    QCOMPARE(error.code(), int(SafeFileWrite::AlreadyExists));
    QVERIFY(writeFile(source, "short"));
    QVERIFY(SafeFileWrite::replaceWithCopy(source, copy));
    QCOMPARE(contentsOf(copy), QByteArray("short"));
    // A link is never read through, and a missing source leaves the copy as it is.
    const QString link = path(QStringLiteral("link.txt"));
    QVERIFY(QFile::link(source, link));
    QVERIFY(!SafeFileWrite::replaceWithCopy(link, copy, &error));
    QCOMPARE(error.code(), int(SafeFileWrite::SymbolicLink));
    QVERIFY(!SafeFileWrite::replaceWithCopy(path(QStringLiteral("none.txt")), copy, &error));
    QCOMPARE(error.code(), int(SafeFileWrite::ReadFailed));
    QCOMPARE(contentsOf(copy), QByteArray("short"));
    QCOMPARE(othersIn(m_dir->path(), {"source.txt", "copy.txt", "link.txt"}), QStringList());
}

void SafeFileWriteTest::aCopyOfWhatIsNotARegularFileIsRefusedAtOnce_data() {
    QTest::addColumn<NotARegularFile::Standing>("standing"); // where the copy is read from
    QTest::newRow("a pipe") << NotARegularFile::Pipe;
    QTest::newRow("a device") << NotARegularFile::Device;
    QTest::newRow("a socket") << NotARegularFile::Socket;
    QTest::newRow("a folder") << NotARegularFile::Folder;
    QTest::newRow("a pipe put in the file's place as it is opened") << NotARegularFile::LatePipe;
}

// What a copy is read from that is not a regular file is refused at once, with what it is, and
// nothing is written: a pipe with no writer would hold the copy, and the window, for good; a
// device may have no end.
void SafeFileWriteTest::aCopyOfWhatIsNotARegularFileIsRefusedAtOnce() {
    QFETCH(NotARegularFile::Standing, standing);
    const NotARegularFile source(standing, path(QStringLiteral("source.txt")));
    QVERIFY(source.isMade());
    const QString target = path(QStringLiteral("copy.txt"));

    platform::Error error;
    {
        const Watchdog refusedAtOnce(20000, "the copy waits on what it reads from");
        QVERIFY(!SafeFileWrite::createCopy(source.path(), target, &error));
    }
    QVERIFY2(error.description().contains(
                 QStringLiteral("“%1” is not a regular file but %2")
                     .arg(QFileInfo(source.path()).fileName(), NotARegularFile::kind(standing))),
             qPrintable(error.description()));
    QCOMPARE(othersIn(m_dir->path(), {QStringLiteral("source.txt")}), QStringList());
}

void SafeFileWriteTest::fullDiskKeepsTheOldFile_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("replace") << "replace";
    QTest::newRow("create") << "create";
    QTest::newRow("replace with a copy") << "copy";
}

void SafeFileWriteTest::fullDiskKeepsTheOldFile() {
    QFETCH(QString, way);
    SmallDisk disk(256 * 1024);
    if (!disk.isMounted()) {
        QSKIP(qPrintable(disk.whyNot()));
    }
    const QString target = disk.path() + QStringLiteral("/notes.txt");
    const QString created = disk.path() + QStringLiteral("/new.txt");
    const QString source = path(QStringLiteral("source.txt")); // on another disk, with room
    QVERIFY(writeFile(target, "the words written before the disk filled up"));
    QVERIFY(writeFile(source, QByteArray(64 * 1024, 'x')));
    QVERIFY(disk.fill());

    platform::Error error;
    const QByteArray contents(64 * 1024, 'n');
    bool written = true;
    if (way == u"replace") {
        written = SafeFileWrite::replace(target, contents, &error);
    } else if (way == u"create") {
        written = SafeFileWrite::create(created, contents, &error);
    } else {
        written = SafeFileWrite::replaceWithCopy(source, target, &error);
    }
    QVERIFY(!written);
    QCOMPARE(error.code(), int(SafeFileWrite::OutOfSpace));
    QVERIFY(SafeFileWrite::isOutOfSpace(error));
    QCOMPARE(contentsOf(target), QByteArray("the words written before the disk filled up"));
    QVERIFY(!QFileInfo::exists(created));
    QCOMPARE(othersIn(disk.path(), {".filler", "notes.txt"}), QStringList());

    disk.release();
    QVERIFY(SafeFileWrite::replace(target, contents, &error));
    QCOMPARE(contentsOf(target), contents);
}

void SafeFileWriteTest::settingsMirrorAndKeychainKeepTheirContents_data() {
    QTest::addColumn<bool>("fullDisk"); // else the disk's flush fails
    QTest::newRow("a full disk") << true;
    QTest::newRow("a disk whose flush fails") << false;
}

void SafeFileWriteTest::settingsMirrorAndKeychainKeepTheirContents() {
    QFETCH(bool, fullDisk);
    std::optional<SmallDisk> disk;
    if (fullDisk) {
        disk.emplace(512 * 1024);
        if (!disk->isMounted()) {
            QSKIP(qPrintable(disk->whyNot()));
        }
    }
    const QString root = fullDisk ? disk->path() : m_dir->path();
    const auto stopFlushFailing = qScopeGuard([] { failingFlushFolder().clear(); });
    const QByteArray previousHome = qgetenv("KELVORA_HOME");
    qputenv("KELVORA_HOME", QFile::encodeName(root + QStringLiteral("/home")));
    const auto restoreHome = qScopeGuard([&] { qputenv("KELVORA_HOME", previousHome); });

    const QString settingsPath = platform::Sandbox::preferencesPath() + QStringLiteral("/k.ini");
    platform::UserDefaults defaults(settingsPath);
    platform::CloudKeyValueStore mirror(defaults, root + QStringLiteral("/mirror"));
    mirror.registerMirror();
    platform::PrivateKeychainFile keychain(platform::Sandbox::applicationSupportPath() +
                                           QStringLiteral("/Keychain/keychain.json"));
    const QString snapshotPath = settingsPath + QStringLiteral(".mirror-state.json");
    defaults.setString(QStringLiteral("FontName"), QStringLiteral("Serif"));
    QVERIFY(mirror.synchronize());
    QVERIFY(keychain.setPassword(QStringLiteral("kelvora"), QStringLiteral("root"),
                                 QStringLiteral("/Pennrow"), nullptr));
    // Another device's change waits in the mirror: taking it in writes the mirror's state.
    QJsonObject outside = QJsonDocument::fromJson(contentsOf(mirror.filePath())).object();
    outside.insert(QStringLiteral("FromElsewhere"), QStringLiteral("@string:yes"));
    QVERIFY(writeFile(mirror.filePath(), QJsonDocument(outside).toJson()));
    const QStringList files = {settingsPath, mirror.filePath(), snapshotPath, keychain.path()};
    QList<QByteArray> before;
    for (const QString &file : files) {
        before.append(contentsOf(file));
        QVERIFY2(!before.last().isEmpty() && before.last() != "<missing>", qPrintable(file));
    }

    if (fullDisk) {
        QVERIFY(disk->fill());
    } else {
        failingFlushFolder() = root;
    }
    defaults.setString(QStringLiteral("FontName"), QStringLiteral("Mono"));
    QVERIFY(!mirror.synchronize());
    platform::Error error;
    QVERIFY(!keychain.setPassword(QStringLiteral("kelvora"), QStringLiteral("root"),
                                  QStringLiteral("/Elsewhere"), &error));
    QVERIFY(!error.description().isEmpty());
    for (qsizetype i = 0; i < files.size(); ++i) {
        QCOMPARE(contentsOf(files.at(i)), before.at(i));
    }
    QCOMPARE(temporaryFilesBelow(root), QStringList());

    // With the disk well again, what waited is written.
    if (fullDisk) {
        disk->release();
    }
    failingFlushFolder().clear();
    QVERIFY(mirror.synchronize());
    QCOMPARE(platform::UserDefaults(settingsPath).stringForKey(QStringLiteral("FontName")),
             QStringLiteral("Mono"));
    QVERIFY(contentsOf(snapshotPath).contains("FromElsewhere"));
    QVERIFY(keychain.setPassword(QStringLiteral("kelvora"), QStringLiteral("root"),
                                 QStringLiteral("/Elsewhere"), nullptr));
    QCOMPARE(keychain.password(QStringLiteral("kelvora"), QStringLiteral("root"), nullptr),
             QStringLiteral("/Elsewhere"));
}

namespace {

const char *ChildVariable = "KELVORA_TEMPORARIES_CHILD";
const char *OutsideVariable = "KELVORA_TEMPORARIES_OUTSIDE";

// Makes a file of temporary name at path, as a writer that was cut off leaves it.
bool leaveTemporary(const QString &path, const QByteArray &contents) {
    return writeFile(path, contents);
}

// What the child does, in the sandbox its parent gave it: it makes temporary files the way
// Kelvora's writers do and leaves them, prints each path on a line, then "ready", and waits to
// be killed ("made"); or it notes placements of downloads as the sync does, leaves what they left,
// prints the paths and ends ("placements").
int runChild(const QString &scenario) {
    QTextStream out(stdout);
    const QString documents = platform::Sandbox::documentsPath();
    if (scenario == u"made") {
        const QStringList made = {
            SafeFileWrite::temporaryPathFor(documents + QStringLiteral("/Notes/a.txt")),
            SafeFileWrite::temporaryPathFor(qEnvironmentVariable(OutsideVariable) +
                                            QStringLiteral("/Letter.pdf")),
            TemporaryFiles::newPath(platform::Sandbox::temporaryPath(),
                                    TemporaryFiles::ScratchPrefix),
            SafeFileWrite::temporaryPathFor(platform::Sandbox::preferencesPath() +
                                            QStringLiteral("/kelvora.ini")),
        };
        for (const QString &path : made) {
            if (!leaveTemporary(path, "partly written")) {
                return 1;
            }
            out << path << '\n';
        }
        out << "ready" << Qt::endl;
        QFile input;
        input.open(stdin, QIODevice::ReadOnly);
        input.readLine(); // until killed
        return 0;
    }
    if (scenario == u"many placements") {
        // A long run: many placements that left nothing, and one before and one after the
        // record is rewritten whose exchanged file stayed under the download's name.
        const QString original = documents + QStringLiteral("/notes.txt");
        for (int index = 0; index < 600; ++index) {
            const bool left = index == 10 || index == 590;
            const QString download = SafeFileWrite::temporaryPathFor(original);
            if (!TemporaryFiles::notePlacement({download, 1, QString(), original, QByteArray()}) ||
                (left && !leaveTemporary(download, "the user's words"))) {
                return 1;
            }
            if (left) {
                out << download << '\n';
            }
            if (index == 300) {
                TemporaryFiles::forgetFinishedPlacements();
            }
        }
        TemporaryFiles::forgetFinishedPlacements();
        return 0;
    }
    // placements: a download exchanged with the file it replaces (its name now holds that file),
    // one that never took its place, and a file moved aside that stayed there.
    const QString original = documents + QStringLiteral("/notes.txt");
    const QStringList names = {QStringLiteral("exchanged"), QStringLiteral("not placed"),
                               QStringLiteral("moved aside")};
    for (const QString &name : names) {
        const QString download = SafeFileWrite::temporaryPathFor(original);
        if (!leaveTemporary(download, "the server's text")) {
            return 1;
        }
        struct stat status {};
        ::lstat(QFile::encodeName(download).constData(), &status);
        TemporaryFiles::Placement placement{download, quint64(status.st_ino), QString(), original,
                                            QByteArray()};
        QString left = download;
        if (name == u"exchanged") {
            const QString users = documents + QStringLiteral("/users.txt");
            if (!writeFile(users, "the user's words") ||
                ::rename(QFile::encodeName(users).constData(),
                         QFile::encodeName(download).constData()) != 0) {
                return 1;
            }
        } else if (name == u"moved aside") {
            placement.kept = SafeFileWrite::temporaryPathFor(original);
            if (!writeFile(placement.kept, "the user's words")) {
                return 1;
            }
            left = placement.kept;
        }
        if (!TemporaryFiles::notePlacement(placement)) {
            return 1;
        }
        out << name << '\t' << left << '\n';
    }
    return 0;
}

// Runs the child in the running test's sandbox.
bool startChild(QProcess *child, const QString &scenario, const QString &outside = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), scenario);
    environment.insert(QString::fromLatin1(OutsideVariable), outside);
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), {});
    return child->waitForStarted();
}

} // namespace

// A killed process's temporary files go at the next start, wherever it made them, and only
// they: files of the user's that look like temporary ones stay, as do those of a process still
// running, and those of an ended process in a folder it made none in.
void SafeFileWriteTest::leftoversOfEndedProcessesAreRemoved() {
    const QString outside = path(QStringLiteral("Exports"));
    QProcess child;
    QVERIFY(startChild(&child, QStringLiteral("made"), outside));
    QStringList made;
    while (!made.contains(QStringLiteral("ready"))) {
        QVERIFY(child.canReadLine() || child.waitForReadyRead(20000));
        made.append(QString::fromLocal8Bit(child.readLine()).trimmed());
    }
    made.removeAll(QStringLiteral("ready"));
    QCOMPARE(made.size(), 4);
    const QString childMark = QFileInfo(made.first())
                                  .fileName()
                                  .mid(TemporaryFiles::WritePrefix.size())
                                  .section(QLatin1Char('-'), 0, 0);
    // Beside them, and in a folder the child made nothing in: files that only look like them.
    const QString documents = platform::Sandbox::documentsPath();
    const QString elsewhere = documents + QStringLiteral("/Elsewhere");
    QStringList kept;
    for (const QString &folder : {documents + QStringLiteral("/Notes"), outside, elsewhere,
                                  platform::Sandbox::temporaryPath()}) {
        for (const QString &name :
             {QStringLiteral(".kelvora-write-0123456789abcdef"),
              QStringLiteral(".notes.txt.kelvora-download"),
              QStringLiteral("kelvora-1.1-0123456789ab"), QStringLiteral("notes.txt")}) {
            kept.append(folder + QLatin1Char('/') + name);
        }
    }
    // The child's own mark, but where it made nothing.
    kept.append(elsewhere + QStringLiteral("/.kelvora-write-") + childMark +
                QStringLiteral("-0123456789ab"));
    for (const QString &file : std::as_const(kept)) {
        QVERIFY(writeFile(file, "the user's words"));
    }

    QCOMPARE(TemporaryFiles::removeLeftoversEverywhere(), 0);
    for (const QString &file : std::as_const(made)) {
        QVERIFY2(QFileInfo::exists(file), qPrintable(file)); // still being written
    }
    child.kill();
    QVERIFY(child.waitForFinished());
    QCOMPARE(TemporaryFiles::removeLeftoversEverywhere(), made.size());
    for (const QString &file : std::as_const(made)) {
        QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
    }
    for (const QString &file : std::as_const(kept)) {
        QCOMPARE(contentsOf(file), QByteArray("the user's words"));
    }
    // Its record went with them: the next sweep has nothing to do.
    QCOMPARE(TemporaryFiles::removeLeftoversEverywhere(), 0);
}

// A temporary name that may have come to hold the file a download replaced is never removed:
// it is handed to the caller to keep, and stays, its record with it, until the caller has.
// A long run's record keeps the placements that may still have left something, and none of the
// others: it does not grow with every download, and the sweep finds what it must keep.
void SafeFileWriteTest::aLongRunsRecordKeepsWhatMayStillBeThere() {
    QProcess child;
    QVERIFY(startChild(&child, QStringLiteral("many placements")));
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitCode(), 0);
    QStringList left;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty()) {
            left.append(QString::fromLocal8Bit(line));
        }
    }
    QCOMPARE(left.size(), 2);
    const QFileInfoList records =
        QDir(platform::Sandbox::applicationSupportPath() + QStringLiteral("/Temporaries"))
            .entryInfoList(QDir::Files);
    QCOMPARE(records.size(), 1);
    QVERIFY2(records.first().size() < 2048, qPrintable(QString::number(records.first().size())));

    QStringList handed;
    QCOMPARE(
        TemporaryFiles::removeLeftoversEverywhere([&handed](const TemporaryFiles::KeptFile &file) {
            handed.append(file.path);
            return QFile::remove(file.path);
        }),
        0);
    handed.sort();
    left.sort();
    QCOMPARE(handed, left);
}

void SafeFileWriteTest::aReplacedFileUnderATemporaryNameIsHandedOver() {
    QProcess child;
    QVERIFY(startChild(&child, QStringLiteral("placements")));
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitCode(), 0);
    QMap<QString, QString> left;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty()) {
            left.insert(QString::fromLocal8Bit(line.split('\t').at(0)),
                        QString::fromLocal8Bit(line.split('\t').at(1)));
        }
    }
    QCOMPARE(left.size(), 3);
    const QString original = platform::Sandbox::documentsPath() + QStringLiteral("/notes.txt");

    // No one to keep them: only the downloads that never took their place go (the one whose
    // file was moved aside too).
    QCOMPARE(TemporaryFiles::removeLeftoversEverywhere(), 2);
    QVERIFY(!QFileInfo::exists(left.value(QStringLiteral("not placed"))));
    QCOMPARE(contentsOf(left.value(QStringLiteral("exchanged"))), QByteArray("the user's words"));
    QCOMPARE(contentsOf(left.value(QStringLiteral("moved aside"))), QByteArray("the user's words"));

    // Then they are handed over; one that is not kept stays for the next time.
    QList<TemporaryFiles::KeptFile> handed;
    const auto keepAllBut = [&handed](const QString &refused) {
        return [&handed, refused](const TemporaryFiles::KeptFile &file) {
            handed.append(file);
            return file.path != refused && QFile::rename(file.path, file.path + ".kept");
        };
    };
    QCOMPARE(TemporaryFiles::removeLeftoversEverywhere(
                 keepAllBut(left.value(QStringLiteral("moved aside")))),
             0);
    QCOMPARE(handed.size(), 2);
    for (const TemporaryFiles::KeptFile &file : std::as_const(handed)) {
        QCOMPARE(file.original, original);
    }
    QCOMPARE(contentsOf(left.value(QStringLiteral("exchanged")) + ".kept"),
             QByteArray("the user's words"));
    handed.clear();
    QCOMPARE(TemporaryFiles::removeLeftoversEverywhere(keepAllBut({})), 0);
    QCOMPARE(handed.size(), 1);
    QCOMPARE(handed.first().path, left.value(QStringLiteral("moved aside")));
    QCOMPARE(contentsOf(left.value(QStringLiteral("moved aside")) + ".kept"),
             QByteArray("the user's words"));
    handed.clear();
    QCOMPARE(TemporaryFiles::removeLeftoversEverywhere(keepAllBut({})), 0);
    QCOMPARE(handed.size(), 0);
}

extern "C" int fsync(int fd) {
    return flushOrFail("fsync", fd);
}

extern "C" int fdatasync(int fd) {
    return flushOrFail("fdatasync", fd);
}

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    if (const QString scenario = qEnvironmentVariable(ChildVariable); !scenario.isEmpty()) {
        return runChild(scenario);
    }
    SafeFileWriteTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_safefilewrite.moc"
