#include "platform/Sandbox.h"

#include "TestSandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using platform::Sandbox;

class SandboxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void foldersLieBelowTheHomeOverride();
    void inboxIsOutsideDocumentsAndNotCreated();
    void defaultsFollowTheXdgFolders();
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
    qunsetenv("KELVORA_HOME");
    qputenv("XDG_DATA_HOME", (xdg.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (xdg.path() + QStringLiteral("/cache")).toUtf8());

    QCOMPARE(Sandbox::applicationSupportPath(),
             xdg.path() + QStringLiteral("/data/kelvora/Application Support/kelvora"));
    QCOMPARE(Sandbox::cachesPath(), xdg.path() + QStringLiteral("/cache/kelvora"));
    QVERIFY(Sandbox::documentsPath().endsWith(QStringLiteral("/Kelvora")));

    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CACHE_HOME");
    if (!previousHome.isEmpty()) {
        qputenv("KELVORA_HOME", previousHome);
    }
}

QTEST_GUILESS_MAIN(SandboxTest)
#include "tst_sandbox.moc"
