#include "JourneySteps.h"
#include "RunningKelvora.h"
#include "dropbox/DropboxEmulator.h"

#include "app/KelvoraApplication.h"
#include "app/StorePathServices.h"
#include "platform/Keychain.h"
#include "platform/ui/Alert.h"
#include "shell/ApplicationController.h"
#include "store/PathController.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTest>

using namespace JourneySteps;

namespace {

// The alert shown over the windows whose message begins with opening.
platform::Alert *alertSaying(const QString &opening) {
    for (platform::Alert *alert : platform::Alert::visibleAlerts()) {
        if (alert->message().startsWith(opening))
            return alert;
    }
    return nullptr;
}

} // namespace

// The sync as a user meets it in the folder list of the running application, linked to the
// emulator: a document Dropbox refuses says why when its row is opened, and is not sent again
// while it stays as it is.
class SyncRowsJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void aDocumentDropboxRefusesSaysWhyOnItsRow();

private:
    StorePathServices *engine() const {
        return dynamic_cast<StorePathServices *>(m_kelvora->kelvora().delegate().pathController());
    }
    bool syncThisFolder();
    int uploadsOf(const QString &serverPath) const;

    std::unique_ptr<RunningKelvora> m_kelvora;
    std::unique_ptr<DropboxEmulator> m_emulator;
};

void SyncRowsJourney::init() {
    m_kelvora = std::make_unique<RunningKelvora>();
    m_emulator = std::make_unique<DropboxEmulator>();
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
    // Linked before the program first reads the keychain.
    QVERIFY(m_emulator->storeIssuedTokens(platform::Keychain::standard()));
    QVERIFY(m_kelvora->launch());
    QVERIFY(engine());
    QVERIFY(engine()->isLinked());
}

void SyncRowsJourney::cleanup() {
    m_kelvora.reset();
    m_emulator.reset();
}

bool SyncRowsJourney::syncThisFolder() {
    RunningKelvora &kelvora = *m_kelvora;
    if (!kelvora.click(folderMenuButton(kelvora)) ||
        !kelvora.click(
            kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Sync This Folder")))) {
        return false;
    }
    return RunningKelvora::waitFor([this] { return !engine()->isSyncInProgress(); }, 60000);
}

int SyncRowsJourney::uploadsOf(const QString &serverPath) const {
    int uploads = 0;
    for (const QJsonObject &request : m_emulator->requestLog()) {
        const QString route = request.value(QLatin1String("route")).toString();
        if (route.startsWith(QLatin1String("files/upload")) &&
            request.value(QLatin1String("path")).toString() == serverPath)
            ++uploads;
    }
    return uploads;
}

void SyncRowsJourney::aDocumentDropboxRefusesSaysWhyOnItsRow() {
    RunningKelvora &kelvora = *m_kelvora;
    // Dropbox takes less in one request than the document needs.
    QVERIFY(m_emulator->setConfig({{QStringLiteral("max_upload_size"), 64 * 1024}}));
    const QString path = kelvora.documentsPath() + QStringLiteral("/Notes/Long.txt");
    QVERIFY(QDir().mkpath(kelvora.documentsPath() + QStringLiteral("/Notes")));
    QFile plan(kelvora.documentsPath() + QStringLiteral("/Notes/Plan.txt"));
    QVERIFY(plan.open(QIODevice::WriteOnly));
    QCOMPARE(plan.write("plan\n"), 5);
    plan.close();
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(QByteArray(100 * 1024, 'a')), 100 * 1024);
    file.close();
    QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Notes/Plan.txt")),
             qPrintable(kelvora.describe()));
    QTRY_VERIFY(folderRowNames(kelvora).contains(QStringLiteral("Long")));

    QVERIFY2(syncThisFolder(), qPrintable(kelvora.describe()));
    const QString serverPath =
        engine()->pathController()->serverRoot() + QStringLiteral("/Notes/Long.txt");
    QVERIFY(RunningKelvora::waitFor(
        [&] { return engine()->pathController()->stateForPath(path) == PathStateError; }, 30000));
    QCOMPARE(uploadsOf(serverPath), 1);

    // The row says why.
    QVERIFY(clickFolderRow(kelvora, QStringLiteral("Long")));
    platform::Alert *alert = nullptr;
    QVERIFY(RunningKelvora::waitFor([&] {
        alert = alertSaying(QStringLiteral("There was an error syncing “Long.txt”."));
        return alert != nullptr;
    }));
    QVERIFY2(alert->message().contains(QStringLiteral("The file is too large for Dropbox.")),
             qPrintable(alert->message()));
    QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::Button, QStringLiteral("OK"))));
    QTRY_VERIFY(!alertSaying(QStringLiteral("There was an error syncing")));

    // Synced again as it stands, it is not sent again, and the document is untouched.
    QVERIFY2(syncThisFolder(), qPrintable(kelvora.describe()));
    QCOMPARE(uploadsOf(serverPath), 1);
    QCOMPARE(engine()->pathController()->stateForPath(path), PathStateError);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(100 * 1024, 'a'));
}

QTEST_MAIN(SyncRowsJourney)
#include "tst_syncrows.moc"
