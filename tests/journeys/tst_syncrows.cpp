#include "JourneySteps.h"
#include "Notices.h"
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
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void aDocumentDropboxRefusesSaysWhyOnItsRow();
    void aServerNameNoLocalNameMayHoldIsToldOnItsFolderAndBySyncAllNow();

private:
    StorePathServices *engine() const {
        return dynamic_cast<StorePathServices *>(m_kelvora->kelvora().delegate().pathController());
    }
    bool syncThisFolder();
    // Sync All Now from the folder list's menu; true once the sync is over.
    bool syncAllNow();
    int uploadsOf(const QString &serverPath) const;

    std::unique_ptr<RunningKelvora> m_kelvora;
    std::unique_ptr<DropboxEmulator> m_emulator;
};

// One emulator for every journey: the program's Dropbox client reads the emulator's address and
// the stored authorisation once for the process. Each journey empties the server's files.
void SyncRowsJourney::initTestCase() {
    m_emulator = std::make_unique<DropboxEmulator>();
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
}

void SyncRowsJourney::cleanupTestCase() {
    m_emulator.reset();
}

void SyncRowsJourney::init() {
    QVERIFY(m_emulator->clearFaults());
    for (const QJsonObject &entry : m_emulator->tree()) {
        const QString path = entry.value(QLatin1String("path_display")).toString();
        if (path.count(QLatin1Char('/')) == 1)
            QVERIFY(m_emulator->remove(path));
    }
    QVERIFY(m_emulator->clearRequestLog());
    m_kelvora = std::make_unique<RunningKelvora>();
    // Linked before the program first reads the keychain.
    QVERIFY(m_emulator->storeIssuedTokens(platform::Keychain::standard()));
    QVERIFY(m_kelvora->launch());
    QVERIFY(engine());
    QVERIFY(engine()->isLinked());
}

void SyncRowsJourney::cleanup() {
    m_kelvora.reset();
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

bool SyncRowsJourney::syncAllNow() {
    RunningKelvora &kelvora = *m_kelvora;
    if (!kelvora.click(folderMenuButton(kelvora)) ||
        !kelvora.click(
            kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Sync All Now")))) {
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

// Another device put a document on Dropbox whose name holds a control character, which no name
// here may hold: it stays on Dropbox, and the user hears of it on its folder's row and in the
// report of Sync All Now, not only in a log.
void SyncRowsJourney::aServerNameNoLocalNameMayHoldIsToldOnItsFolderAndBySyncAllNow() {
    RunningKelvora &kelvora = *m_kelvora;
    const QString serverRoot = engine()->pathController()->serverRoot();
    QVERIFY(m_emulator->putFile(serverRoot + QStringLiteral("/Mixed/bell \u0007.txt"), "ring\n"));
    QVERIFY(m_emulator->putFile(serverRoot + QStringLiteral("/Mixed/plain.txt"), "plain\n"));
    QFile letter(kelvora.documentsPath() + QStringLiteral("/Letter.txt"));
    QVERIFY(letter.open(QIODevice::WriteOnly));
    letter.close();
    QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Letter.txt")),
             qPrintable(kelvora.describe()));

    QVERIFY2(syncAllNow(), qPrintable(kelvora.describe()));
    QVERIFY(QFile::exists(kelvora.documentsPath() + QStringLiteral("/Mixed/plain.txt")));
    QCOMPARE(QDir(kelvora.documentsPath() + QStringLiteral("/Mixed")).entryList(QDir::Files),
             QStringList{QStringLiteral("plain.txt")});
    const Notices::Shown report = Notices::waitFor(QStringLiteral("Not Everything Was Synced"));
    QVERIFY2(report.row, qPrintable(kelvora.describe()));
    QVERIFY2(report.message.startsWith(QStringLiteral("“Mixed”: ")), qPrintable(report.message));
    QVERIFY2(report.message.contains(QStringLiteral("Rename it in Dropbox")),
             qPrintable(report.message));
    QVERIFY(Notices::answer(report, QStringLiteral("OK")));

    // The folder's row says it too.
    QVERIFY(clickFolderRow(kelvora, QStringLiteral("Mixed")));
    platform::Alert *row = nullptr;
    QVERIFY(RunningKelvora::waitFor([&] {
        row = alertSaying(QStringLiteral("There was an error syncing “Mixed”."));
        return row != nullptr;
    }));
    QVERIFY2(row->message().contains(QStringLiteral("Rename it in Dropbox")),
             qPrintable(row->message()));
}

QTEST_MAIN(SyncRowsJourney)
#include "tst_syncrows.moc"
