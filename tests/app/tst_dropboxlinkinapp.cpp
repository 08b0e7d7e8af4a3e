// The Dropbox link of the running application when the keychain that holds its authorisation
// cannot be read at launch (a keyring locked or not running yet, a keychain file unreadable): the
// account stays linked as far as the user is concerned, nothing stored is dropped or written over,
// the settings say why nothing syncs, and the link comes back by itself once the keyring answers. A
// real gnome-keyring on a private session bus, as users have it, and the Dropbox emulator.

#include "PrivateKeyring.h"
#include "RunningKelvora.h"
#include "dropbox/DropboxEmulator.h"

#include "components/dropbox/ClientsManager.h"
#include "components/dropbox/Credentials.h"
#include "components/dropbox/TokenStore.h"
#include "components/dropbox/UserClient.h"
#include "platform/Keychain.h"
#include "platform/KeychainAccess.h"
#include "platform/Sandbox.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "settings/lock/PasscodeManager.h"
#include "store/PathController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTest>

namespace {

enum class KeyringAtLaunch { Locked, NotRunning, FileUnreadable };

const QString Unlink = QStringLiteral("Unlink from Dropbox Account");
const QString Link = QStringLiteral("Link to Dropbox Account");

} // namespace

class DropboxLinkInAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linkThatCannotBeReadStaysLinked_data();
    void linkThatCannotBeReadStaysLinked();
};

void DropboxLinkInAppTest::linkThatCannotBeReadStaysLinked_data() {
    QTest::addColumn<KeyringAtLaunch>("keyringAtLaunch");
    QTest::addColumn<QString>("reason");
    QTest::newRow("keyring locked")
        << KeyringAtLaunch::Locked
        << QStringLiteral("Your keyring is locked, so Kelvora cannot reach your Dropbox account. "
                          "Syncing starts again once the keyring is unlocked.");
    QTest::newRow("keyring not running")
        << KeyringAtLaunch::NotRunning
        << QStringLiteral("The keyring is not running yet, so Kelvora cannot reach your Dropbox "
                          "account. Syncing starts again once the keyring answers.");
    QTest::newRow("keychain file unreadable")
        << KeyringAtLaunch::FileUnreadable
        << QStringLiteral("The keyring could not be read, so Kelvora cannot reach your Dropbox "
                          "account. Kelvora tries again.");
}

// The process's Dropbox client reads the authorisation once, at its first launch: one row a run
// (see CMakeLists.txt).
void DropboxLinkInAppTest::linkThatCannotBeReadStaysLinked() {
    QFETCH(KeyringAtLaunch, keyringAtLaunch);
    QFETCH(QString, reason);
    if (!PrivateKeyring::available())
        QSKIP("runs in a private keyring session (test_dropbox_link_in_app_*)");
    qunsetenv("KELVORA_KEYCHAIN");
    DropboxEmulator emulator;
    QVERIFY2(emulator.isRunning(), qPrintable(emulator.errorString()));
    QVERIFY(emulator.putFile(QStringLiteral("/Pennrow/From Dropbox.txt"), "written elsewhere\n"));
    RunningKelvora kelvora;
    PrivateKeyring keyring;
    // A desktop without a Secret Service keeps the link in Kelvora's private file.
    const bool secretService = keyringAtLaunch != KeyringAtLaunch::FileUnreadable;
    const platform::Keychain::Backend backend = secretService
                                                    ? platform::Keychain::Backend::SecretService
                                                    : platform::Keychain::Backend::PrivateFile;
    QVERIFY(platform::Keychain::rememberBackend(backend));
    QVERIFY(!secretService || keyring.start());
    // Linked earlier, with no passcode.
    QVERIFY(settings::PasscodeManager::sharedPasscodeManager().setPasscode(QString()));
    QVERIFY(emulator.storeIssuedTokens(platform::Keychain::standard()));
    platform::Keychain keyringItself(backend);
    dropbox::TokenStore stored(keyringItself);
    const dropbox::Credentials linkedEarlier = stored.load();
    QVERIFY(!linkedEarlier.accessToken.isEmpty());
    QVERIFY(emulator.clearRequestLog());
    QVERIFY(QDir().mkpath(platform::Sandbox::documentsPath()));
    QFile local(platform::Sandbox::documentsPath() + QStringLiteral("/Written here.txt"));
    QVERIFY(local.open(QIODevice::WriteOnly) && local.write("written here\n") > 0);
    local.close();
    const QString keychainFile = platform::Keychain::privateFilePath();
    switch (keyringAtLaunch) {
    case KeyringAtLaunch::Locked:
        QVERIFY(keyring.lock());
        break;
    case KeyringAtLaunch::NotRunning:
        QVERIFY(keyring.stop());
        break;
    case KeyringAtLaunch::FileUnreadable:
        QVERIFY(QFile::rename(keychainFile, keychainFile + QStringLiteral(".kept")));
        QVERIFY(QDir().mkpath(keychainFile));
        break;
    }

    QVERIFY(kelvora.launch());
    QVERIFY(!kelvora.window()->isLocked());
    // A first launch with an account: no samples are copied to be synced into it.
    QVERIFY(!QFileInfo::exists(kelvora.documentsPath() + QStringLiteral("/Hello.txt")));
    // The user opens a document of theirs: its folder shows, and would sync if it could.
    QVERIFY(kelvora.openFromDocumentBrowser(QStringLiteral("Written here.txt")));
    QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::Button, QStringLiteral("Settings"))));
    QVERIFY(
        kelvora.click(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Dropbox"))));
    // Linked, though not reachable: the screen says why, and offers neither a new link nor an
    // unlink, nor a folder to change.
    QVERIFY2(kelvora.waitForControl(QAccessible::StaticText, reason),
             qPrintable(kelvora.describe()));
    QVERIFY(kelvora.find(QAccessible::CheckBox, QStringLiteral("Sync Automatically")));
    QCOMPARE(kelvora.find(QAccessible::ListItem, Link), nullptr);
    QCOMPARE(kelvora.find(QAccessible::ListItem, Unlink), nullptr);
    QCOMPARE(kelvora.find(QAccessible::EditableText, QStringLiteral("Link Folder")), nullptr);

    // Sync All Now says the same, once, rather than that no account is linked.
    QVERIFY(
        kelvora.click(kelvora.waitForControl(QAccessible::Button, QStringLiteral("Sync All Now"))));
    QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
    platform::Alert *alert = platform::Alert::visibleAlerts().first();
    QCOMPARE(alert->alertTitle(), QStringLiteral("Dropbox can't be reached yet"));
    QCOMPARE(alert->message(), reason);
    QVERIFY(alert->pressButton(QStringLiteral("Cancel")));
    QTRY_VERIFY(platform::Alert::visibleAlerts().isEmpty());
    QVERIFY(!PathController::dropboxClientsManager().isAuthorizing());
    QCOMPARE(emulator.requestLog(), QList<QJsonObject>());

    // The keyring answers (unlocked from the desktop, or started): the link comes back by itself,
    // as it was stored, and the sync it held back runs: the folder shown syncs.
    switch (keyringAtLaunch) {
    case KeyringAtLaunch::Locked:
        QVERIFY(keyring.unlock());
        break;
    case KeyringAtLaunch::NotRunning:
        QVERIFY(keyring.start());
        break;
    case KeyringAtLaunch::FileUnreadable:
        QVERIFY(QDir(keychainFile).removeRecursively());
        QVERIFY(QFile::rename(keychainFile + QStringLiteral(".kept"), keychainFile));
        break;
    }
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, Unlink,
                                    3 * platform::KeychainAccess::RetryIntervalMs + 5000),
             qPrintable(kelvora.describe()));
    QCOMPARE(kelvora.find(QAccessible::StaticText, reason), nullptr);
    dropbox::UserClient *client = PathController::dropboxClientsManager().authorizedClient();
    QVERIFY(client);
    QCOMPARE(client->credentials().accessToken, linkedEarlier.accessToken);
    const dropbox::Credentials kept = stored.load();
    QCOMPARE(kept.accessToken, linkedEarlier.accessToken);
    QCOMPARE(kept.refreshToken, linkedEarlier.refreshToken);
    QCOMPARE(kept.accountId, linkedEarlier.accountId);
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo::exists(kelvora.documentsPath() + QStringLiteral("/From Dropbox.txt")), 20000);
}

QTEST_MAIN(DropboxLinkInAppTest)
#include "tst_dropboxlinkinapp.moc"
