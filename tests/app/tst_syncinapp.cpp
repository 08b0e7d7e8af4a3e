#include "TestSandbox.h"
#include "dropbox/DropboxEmulator.h"

#include "app/ApplicationWiring.h"
#include "app/StorePathServices.h"
#include "platform/Keychain.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "store/PathController.h"
#include "store/SyncController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

platform::Alert *visibleAlertTitled(const QString &title) {
    for (platform::Alert *alert : platform::Alert::visibleAlerts()) {
        if (alert->alertTitle() == title)
            return alert;
    }
    return nullptr;
}

} // namespace

// The running application's sync, with the application's own wiring, against the emulator: the
// full sync with its progress alert, the wait for the sync to become idle, and the alert that
// explains why nothing can sync once the account is unlinked.
class SyncInAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void fullSyncShowsProgressAndDownloads();
    void idleNotificationFollowsTheReconciliation();
    void unlinkedFullSyncExplainsWhy();

private:
    StorePathServices *services() const {
        return dynamic_cast<StorePathServices *>(m_delegate->pathController());
    }
    QString local(const QString &relative) const {
        return services()->localRoot() + QLatin1Char('/') + relative;
    }
    QString server(const QString &relative) const {
        return services()->pathController()->serverRoot() + QLatin1Char('/') + relative;
    }

    std::unique_ptr<TestSandbox> m_sandbox;
    std::unique_ptr<DropboxEmulator> m_emulator;
    std::unique_ptr<platform::Application> m_application;
    std::unique_ptr<shell::ApplicationController> m_delegate;
};

void SyncInAppTest::initTestCase() {
    m_sandbox = std::make_unique<TestSandbox>();
    m_emulator = std::make_unique<DropboxEmulator>();
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
    // Linked before the application's Dropbox client first reads the keychain.
    QVERIFY(m_emulator->storeIssuedTokens(platform::Keychain::standard()));

    ApplicationWiring::install();
    m_application = std::make_unique<platform::Application>();
    m_delegate = std::make_unique<shell::ApplicationController>();
    m_application->setDelegate(m_delegate.get());
    QVERIFY(m_application->launch());
    QVERIFY(services());
    QVERIFY(m_delegate->window());
    auto *root = m_delegate->applicationViewController();
    if (m_delegate->window()->rootViewController() != root)
        m_delegate->window()->setRootViewController(root);
    m_delegate->window()->resize(1024, 700);
    m_delegate->window()->show();
    QVERIFY(services()->isLinked());
}

void SyncInAppTest::cleanupTestCase() {
    m_application->terminate();
    m_delegate.reset();
    m_application.reset();
    m_emulator.reset();
    m_sandbox.reset();
}

void SyncInAppTest::fullSyncShowsProgressAndDownloads() {
    QVERIFY(m_emulator->putFile(server("Notes/Plan.txt"), "plan\n"));
    QVERIFY(m_emulator->putFile(server("Notes/Old/Letter.txt"), "letter\n"));
    // Links in Documents to a private file and a folder outside it stay out of the sync.
    const QString privateFile =
        m_sandbox->writeFile(QStringLiteral("outside/private.txt"), "mine\n");
    QVERIFY(QDir().mkpath(local(QStringLiteral("Notes"))));
    QVERIFY(QFile::link(privateFile, local(QStringLiteral("Notes/private.txt"))));
    QVERIFY(QFile::link(QFileInfo(privateFile).path(), local(QStringLiteral("Linked"))));

    services()->beginFullSync(nullptr);
    QVERIFY(services()->syncController()->isFullSyncInProgress());
    QVERIFY(visibleAlertTitled(QStringLiteral("Syncing All Folders...")));

    QTRY_VERIFY_WITH_TIMEOUT(!services()->syncController()->isFullSyncInProgress(), 30000);
    QTRY_VERIFY(!visibleAlertTitled(QStringLiteral("Syncing All Folders...")));
    QCOMPARE(readBytes(local("Notes/Plan.txt")), QByteArray("plan\n"));
    QCOMPARE(readBytes(local("Notes/Old/Letter.txt")), QByteArray("letter\n"));
    QVERIFY(!m_emulator->fileContents(server("Notes/private.txt")));
    for (const QJsonObject &entry : m_emulator->tree()) {
        QVERIFY2(!entry.value(QStringLiteral("path_lower")).toString().contains(u"linked"),
                 qPrintable(entry.value(QStringLiteral("path_display")).toString()));
    }
    QCOMPARE(QFileInfo(local("Notes/private.txt")).symLinkTarget(), privateFile);
    QCOMPARE(readBytes(privateFile), QByteArray("mine\n"));
}

void SyncInAppTest::idleNotificationFollowsTheReconciliation() {
    QVERIFY(m_emulator->putFile(server("Notes/Later.txt"), "later\n"));
    services()->enqueueFolderSyncPathOperationRequest(local("Notes"));
    QVERIFY(services()->isSyncInProgress());

    bool idle = false;
    QByteArray contentsWhenIdle;
    services()->notifyWhenSyncIdle(this, [&] {
        idle = true;
        contentsWhenIdle = readBytes(local("Notes/Later.txt"));
    });
    QTRY_VERIFY_WITH_TIMEOUT(idle, 30000);
    QCOMPARE(contentsWhenIdle, QByteArray("later\n"));
    QVERIFY(!services()->isSyncInProgress());

    // Already idle: the answer comes at the next turn of the event loop, once.
    int calls = 0;
    services()->notifyWhenSyncIdle(this, [&] { ++calls; });
    QCOMPARE(calls, 0);
    QTRY_COMPARE(calls, 1);
    QTest::qWait(50);
    QCOMPARE(calls, 1);
}

void SyncInAppTest::unlinkedFullSyncExplainsWhy() {
    services()->syncController()->unlink(true);
    QVERIFY(!services()->isLinked());

    services()->beginFullSync(nullptr);
    platform::Alert *alert = visibleAlertTitled(QStringLiteral("Dropbox isn't linked"));
    QVERIFY(alert);
    QVERIFY(alert->message().startsWith(QStringLiteral("To sync you must first link to Dropbox")));
    QVERIFY(!services()->syncController()->isFullSyncInProgress());
    QVERIFY(alert->pressButton(QStringLiteral("Cancel")));
    QTRY_VERIFY(!visibleAlertTitled(QStringLiteral("Dropbox isn't linked")));
}

QTEST_MAIN(SyncInAppTest)
#include "tst_syncinapp.moc"
