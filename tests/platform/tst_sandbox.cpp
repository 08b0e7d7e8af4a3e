#include "platform/PrivateFolder.h"
#include "platform/Sandbox.h"

#include "TestSandbox.h"
#include "Watchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::Error;
using platform::Sandbox;
namespace PrivateFolder = platform::PrivateFolder;

namespace {

// A user that is not the one running the tests.
constexpr uid_t OtherUser = 65534;

int modeOf(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777)
                                                                      : -1;
}

// Makes what a test names at path: "folder <mode>", "another user's folder", "link to a folder",
// "pipe", "file", "another user's file", "link to a file"; false when it could not (giving
// another user a file needs root).
bool plant(const QString &what, const QString &path) {
    const QByteArray encoded = QFile::encodeName(path);
    if (what.startsWith(QLatin1String("folder "))) {
        const int mode = what.mid(7).toInt(nullptr, 8);
        return ::mkdir(encoded.constData(), 0700) == 0 && ::chmod(encoded.constData(), mode) == 0;
    }
    if (what == QLatin1String("another user's folder"))
        return ::mkdir(encoded.constData(), 0700) == 0 &&
               ::chown(encoded.constData(), OtherUser, OtherUser) == 0;
    if (what == QLatin1String("link to a folder"))
        return QDir().mkpath(path + QStringLiteral(".target")) &&
               QFile::link(path + QStringLiteral(".target"), path);
    if (what == QLatin1String("pipe"))
        return ::mkfifo(encoded.constData(), 0600) == 0;
    QFile file(what.startsWith(QLatin1String("link")) ? path + QStringLiteral(".target") : path);
    if (!file.open(QIODevice::WriteOnly) || file.write("Words.") != 6)
        return false;
    file.close();
    if (what == QLatin1String("another user's file"))
        return ::chown(encoded.constData(), OtherUser, OtherUser) == 0;
    if (what == QLatin1String("link to a file"))
        return QFile::link(file.fileName(), path);
    return true;
}

} // namespace

class SandboxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void foldersLieBelowTheHomeOverride();
    void inboxIsOutsideDocumentsAndNotCreated();
    void aMissingDocumentsFolderIsNotMadeForAFolderInIt_data();
    void aMissingDocumentsFolderIsNotMadeForAFolderInIt();
    void defaultsFollowTheXdgFolders();
    void temporaryFolderIsTheUsersAlone();
    void aFolderIsUsedOnlyWhenItIsTheUsersAlone_data();
    void aFolderIsUsedOnlyWhenItIsTheUsersAlone();
    void aNameTakenByAnotherUserLeavesAFolderOfTheUsersBesideIt();
    void aFileIsTakenOnlyAsARegularFileOfTheUsers_data();
    void aFileIsTakenOnlyAsARegularFileOfTheUsers();
};

void SandboxTest::foldersLieBelowTheHomeOverride() {
    TestSandbox sandbox;
    const QString home = sandbox.path();
    const QStringList folders = {Sandbox::applicationSupportPath(), Sandbox::cachesPath(),
                                 Sandbox::temporaryPath(), Sandbox::preferencesPath()};
    for (const QString &folder : folders) {
        QVERIFY2(folder.startsWith(home + QLatin1Char('/')), qPrintable(folder));
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    }
    QCOMPARE(Sandbox::documentsPath(), home + QStringLiteral("/Documents"));
    QVERIFY(!QFileInfo::exists(Sandbox::documentsPath()));
    QVERIFY(Sandbox::applicationSupportPath().endsWith(QStringLiteral("/Application Support/") +
                                                       Sandbox::executableName()));
}

void SandboxTest::inboxIsOutsideDocumentsAndNotCreated() {
    TestSandbox sandbox;
    const QString inbox = Sandbox::inboxPath();
    QVERIFY(!inbox.startsWith(Sandbox::documentsPath() + QLatin1Char('/')));
    QVERIFY(!QFileInfo::exists(inbox));
}

void SandboxTest::aMissingDocumentsFolderIsNotMadeForAFolderInIt_data() {
    QTest::addColumn<QString>("inDocuments");
    QTest::newRow("the Documents folder") << QString();
    QTest::newRow("a folder in it") << QStringLiteral("/Notes");
    QTest::newRow("a folder deeper in it") << QStringLiteral("/Notes/Drafts");
}

// Whoever asks for a folder of Documents while it is missing is told so; nothing is made in its
// place. Once the folder stands, what is asked for in it is made.
void SandboxTest::aMissingDocumentsFolderIsNotMadeForAFolderInIt() {
    QFETCH(QString, inDocuments);
    TestSandbox sandbox;
    const QString documents = Sandbox::documentsPath();
    const QString wanted = documents + inDocuments;
    Error error;
    QVERIFY(!Sandbox::ensureFolder(wanted, &error));
    QCOMPARE(error.description(), Sandbox::documentsFolderMissingError(documents).description());
    QVERIFY(!QFileInfo::exists(documents));
    // Beside it, folders are made as ever.
    QVERIFY(Sandbox::ensureFolder(documents + QStringLiteral(" (moved away)") + inDocuments));

    QVERIFY(QDir().mkdir(documents));
    QVERIFY(Sandbox::ensureFolder(wanted, &error));
    QVERIFY(QFileInfo(wanted).isDir());
}

void SandboxTest::defaultsFollowTheXdgFolders() {
    QTemporaryDir xdg;
    const QByteArray previousHome = qgetenv("KELVORA_HOME");
    const QByteArray previousUserHome = qgetenv("HOME");
    qunsetenv("KELVORA_HOME");
    // The folders are made as they are asked for: the user's home is the test's own too.
    qputenv("HOME", QFile::encodeName(xdg.path() + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", (xdg.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (xdg.path() + QStringLiteral("/cache")).toUtf8());

    QCOMPARE(Sandbox::applicationSupportPath(),
             xdg.path() + QStringLiteral("/data/kelvora/Application Support/kelvora"));
    QCOMPARE(Sandbox::cachesPath(), xdg.path() + QStringLiteral("/cache/kelvora"));
    QCOMPARE(Sandbox::documentsPath(), xdg.path() + QStringLiteral("/home/Documents/Kelvora"));

    qputenv("HOME", previousUserHome);
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CACHE_HOME");
    if (!previousHome.isEmpty()) {
        qputenv("KELVORA_HOME", previousHome);
    }
}

// Copies of documents on their way lie in the tmp folder: with a umask that leaves folders open
// to the user's group (002, as many systems set it), it is still the user's alone, and one made
// open earlier is closed.
void SandboxTest::temporaryFolderIsTheUsersAlone() {
    TestSandbox sandbox;
    const mode_t umask = ::umask(002);
    const auto restored = qScopeGuard([umask] { ::umask(umask); });
    const auto modeOf = [](const QString &path) {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0
                   ? int(status.st_mode & 0777)
                   : -1;
    };
    const QString folder = Sandbox::temporaryPath();
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0775), 0);
    QCOMPARE(Sandbox::temporaryPath(), folder);
    QCOMPARE(modeOf(folder), 0700);
}

void SandboxTest::aFolderIsUsedOnlyWhenItIsTheUsersAlone_data() {
    QTest::addColumn<QString>("standing");
    QTest::addColumn<bool>("used");
    QTest::newRow("nothing: made") << QString() << true;
    QTest::newRow("the user's own") << QStringLiteral("folder 700") << true;
    QTest::newRow("the user's, readable by others") << QStringLiteral("folder 755") << true;
    QTest::newRow("the user's, its group may write (umask 002)")
        << QStringLiteral("folder 775") << true;
    QTest::newRow("anyone may write") << QStringLiteral("folder 777") << false;
    QTest::newRow("another user's") << QStringLiteral("another user's folder") << false;
    QTest::newRow("a link to a folder") << QStringLiteral("link to a folder") << false;
    QTest::newRow("a pipe") << QStringLiteral("pipe") << false;
    QTest::newRow("a file") << QStringLiteral("file") << false;
}

// A folder for words out of the user's sight is made 0700, an open one of the user's is narrowed,
// and what the user cannot trust is refused, and left as it stands.
void SandboxTest::aFolderIsUsedOnlyWhenItIsTheUsersAlone() {
    QFETCH(QString, standing);
    QFETCH(bool, used);
    const TestSandbox sandbox;
    const QString path = sandbox.path() + QStringLiteral("/Kept");
    if (!standing.isEmpty() && !plant(standing, path))
        QSKIP("giving a folder to another user needs root");
    // What stands there, and what a link there points to, stay as they are when refused.
    const int before = modeOf(path);
    const int targetBefore = modeOf(path + QStringLiteral(".target"));

    platform::Error error;
    QCOMPARE(PrivateFolder::ensure(path, &error), used);
    if (used) {
        QVERIFY2(!error, qPrintable(error.description()));
        QCOMPARE(modeOf(path), 0700);
        QVERIFY(QFileInfo(path).isDir());
        return;
    }
    QCOMPARE(error.domain(), PrivateFolder::PrivateFolderErrorDomain);
    QCOMPARE(error.code(), int(PrivateFolder::NotPrivate));
    QVERIFY2(error.description().contains(path), qPrintable(error.description()));
    QCOMPARE(modeOf(path), before);
    QCOMPARE(modeOf(path + QStringLiteral(".target")), targetBefore);
}

// Another user took the name first: the user gets a folder of their own beside it, with a name
// no one could choose in advance, and finds that one again.
void SandboxTest::aNameTakenByAnotherUserLeavesAFolderOfTheUsersBesideIt() {
    const TestSandbox sandbox;
    const QString taken = sandbox.path() + QStringLiteral("/.kept");
    if (!plant(QStringLiteral("another user's folder"), taken))
        QSKIP("giving a folder to another user needs root");
    QList<platform::Error> refused;
    const QString made =
        PrivateFolder::findOrMake(sandbox.path(), QStringLiteral(".kept"), &refused);
    QVERIFY(made.startsWith(taken + QLatin1Char('-')));
    QCOMPARE(QFileInfo(made).fileName().size(), QStringLiteral(".kept-XXXXXX").size());
    QCOMPARE(modeOf(made), 0700);
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.constFirst().userInfo().value(QStringLiteral("path")).toString(), taken);

    refused.clear();
    QCOMPARE(PrivateFolder::findOrMake(sandbox.path(), QStringLiteral(".kept"), &refused), made);
    QCOMPARE(refused.size(), 1);
    QCOMPARE(PrivateFolder::findAll(sandbox.path(), QStringLiteral(".kept")), QStringList{made});
}

void SandboxTest::aFileIsTakenOnlyAsARegularFileOfTheUsers_data() {
    QTest::addColumn<QString>("standing");
    QTest::addColumn<int>("refusal"); // errno, 0: taken
    QTest::newRow("the user's file") << QStringLiteral("file") << 0;
    QTest::newRow("another user's file") << QStringLiteral("another user's file") << EPERM;
    QTest::newRow("a link to the user's file") << QStringLiteral("link to a file") << ELOOP;
    QTest::newRow("a pipe no one writes to") << QStringLiteral("pipe") << EINVAL;
    QTest::newRow("a folder") << QStringLiteral("folder 700") << EINVAL;
}

void SandboxTest::aFileIsTakenOnlyAsARegularFileOfTheUsers() {
    QFETCH(QString, standing);
    QFETCH(int, refusal);
    const TestSandbox sandbox;
    const QString path = sandbox.path() + QStringLiteral("/Kept.txt");
    if (!plant(standing, path))
        QSKIP("giving a file to another user needs root");
    // A pipe opened as a file waits for a writer that never comes.
    const Watchdog watchdog(20000, "reading what stands at the path did not come back");
    int mode = -1;
    const std::optional<QByteArray> contents = PrivateFolder::readOwnFile(path, &mode);
    const int code = errno;
    if (refusal == 0) {
        QCOMPARE(contents, std::optional<QByteArray>("Words."));
        QCOMPARE(mode, modeOf(path));
        return;
    }
    QVERIFY(!contents);
    QCOMPARE(code, refusal);
}

QTEST_GUILESS_MAIN(SandboxTest)
#include "tst_sandbox.moc"
