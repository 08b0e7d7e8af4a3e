#include "platform/Sandbox.h"

#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

using platform::Sandbox;

class SandboxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void foldersLieBelowTheHomeOverride();
    void inboxIsOutsideDocumentsAndNotCreated();
    void defaultsFollowTheXdgFolders();
    void temporaryFolderIsTheUsersAlone();
};

void SandboxTest::foldersLieBelowTheHomeOverride() {
    TestSandbox sandbox;
    const QString home = sandbox.path();
    const QStringList folders = {Sandbox::documentsPath(), Sandbox::applicationSupportPath(),
                                 Sandbox::cachesPath(), Sandbox::temporaryPath(),
                                 Sandbox::preferencesPath()};
    for (const QString &folder : folders) {
        QVERIFY2(folder.startsWith(home + QLatin1Char('/')), qPrintable(folder));
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    }
    QCOMPARE(Sandbox::documentsPath(), home + QStringLiteral("/Documents"));
    QVERIFY(Sandbox::applicationSupportPath().endsWith(QStringLiteral("/Application Support/") +
                                                       Sandbox::executableName()));
}

void SandboxTest::inboxIsOutsideDocumentsAndNotCreated() {
    TestSandbox sandbox;
    const QString inbox = Sandbox::inboxPath();
    QVERIFY(!inbox.startsWith(Sandbox::documentsPath() + QLatin1Char('/')));
    QVERIFY(!QFileInfo::exists(inbox));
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

QTEST_GUILESS_MAIN(SandboxTest)
#include "tst_sandbox.moc"
