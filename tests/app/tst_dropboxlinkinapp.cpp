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
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "settings/lock/PasscodeManager.h"
#include "store/KeychainManager.h"
#include "store/PathController.h"
#include "store/StoreKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

namespace {

enum class KeyringAtLaunch { Locked, NotRunning, FileUnreadable };

const QString Unlink = QStringLiteral("Unlink from Dropbox Account");
const QString Link = QStringLiteral("Link to Dropbox Account");

// The Dropbox folder and the synced file types the user chose, of which the keychain keeps a copy.
const QString ChosenServerRoot = QStringLiteral("/Writing");
const QString ChosenTypes = QStringLiteral("md,txt");

// A desktop without a Secret Service keeps the keychain in Kelvora's private file.
platform::Keychain::Backend backendAt(KeyringAtLaunch keyringAtLaunch) {
    return keyringAtLaunch == KeyringAtLaunch::FileUnreadable
               ? platform::Keychain::Backend::PrivateFile
               : platform::Keychain::Backend::SecretService;
}

// The keychain of the backend, with the keyring started when it is the Secret Service's.
bool startKeychain(KeyringAtLaunch keyringAtLaunch, PrivateKeyring &keyring) {
    const platform::Keychain::Backend backend = backendAt(keyringAtLaunch);
    return platform::Keychain::rememberBackend(backend) &&
           (backend != platform::Keychain::Backend::SecretService || keyring.start());
}

// The keychain made unreadable as it is at launch, and readable again as the desktop makes it
// (the keyring unlocked or started, the file back).
bool makeUnreadable(KeyringAtLaunch keyringAtLaunch, PrivateKeyring &keyring) {
    const QString file = platform::Keychain::privateFilePath();
    switch (keyringAtLaunch) {
    case KeyringAtLaunch::Locked:
        return keyring.lock();
    case KeyringAtLaunch::NotRunning:
        return keyring.stop();
    case KeyringAtLaunch::FileUnreadable:
        return QFile::rename(file, file + QStringLiteral(".kept")) && QDir().mkpath(file);
    }
    return false;
}

bool makeReadable(KeyringAtLaunch keyringAtLaunch, PrivateKeyring &keyring) {
    const QString file = platform::Keychain::privateFilePath();
    switch (keyringAtLaunch) {
    case KeyringAtLaunch::Locked:
        return keyring.unlock();
    case KeyringAtLaunch::NotRunning:
        return keyring.start();
    case KeyringAtLaunch::FileUnreadable:
        return QDir(file).removeRecursively() &&
               QFile::rename(file + QStringLiteral(".kept"), file);
    }
    return false;
}

// What the keychain's copy of the settings holds, read past the running application.
QStringList keptInTheKeychain(KeyringAtLaunch keyringAtLaunch) {
    platform::Keychain keychain(backendAt(keyringAtLaunch));
    const QString service = KeychainManager::sharedKeychainManager().processName();
    return {keychain.password(service, ServerRootDefaultsKey),
            keychain.password(service, TextFileExtensionsDefaultsKey)};
}

// A document written elsewhere into the Dropbox folder chosen, to come down.
bool putDocumentInTheChosenFolder(DropboxEmulator &emulator) {
    return emulator
        .putFile(ChosenServerRoot + QStringLiteral("/From Dropbox.txt"), "written elsewhere\n")
        .has_value();
}

// A document written here, in Documents, to go up.
bool writeLocalDocument() {
    const QString folder = platform::Sandbox::documentsPath();
    QFile local(folder + QStringLiteral("/Written here.txt"));
    return QDir().mkpath(folder) && local.open(QIODevice::WriteOnly) &&
           local.write("written here\n") > 0;
}

// The text of the Dropbox settings' field named name (null when it does not show).
QString fieldText(RunningKelvora &kelvora, const QString &name) {
    auto *field = qobject_cast<QLineEdit *>(
        RunningKelvora::widgetOf(kelvora.waitForControl(QAccessible::EditableText, name)));
    return field ? field->text() : QString();
}

} // namespace

class DropboxLinkInAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linkThatCannotBeReadStaysLinked_data();
    void linkThatCannotBeReadStaysLinked();
    void settingsTheKeychainKeepsComeBackOnceItAnswers_data();
    void settingsTheKeychainKeepsComeBackOnceItAnswers();

private:
    // The Dropbox folder chosen syncs both ways, and nothing goes into the default one: its file
    // comes down, and the document written here goes up there alone.
    void syncsTheChosenFolderAlone(RunningKelvora &kelvora, DropboxEmulator &emulator);
};

void DropboxLinkInAppTest::syncsTheChosenFolderAlone(RunningKelvora &kelvora,
                                                     DropboxEmulator &emulator) {
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo::exists(kelvora.documentsPath() + QStringLiteral("/From Dropbox.txt")), 20000);
    const auto uploaded = [&emulator](const QString &folder) {
        return emulator.fileContents(folder + QStringLiteral("/Written here.txt")).value_or("none");
    };
    QTRY_COMPARE_WITH_TIMEOUT(uploaded(ChosenServerRoot), QByteArray("written here\n"), 20000);
    QVERIFY(emulator.waitUntilQuiet());
    QCOMPARE(uploaded(QStringLiteral("/Pennrow")), QByteArray("none"));
}

void DropboxLinkInAppTest::linkThatCannotBeReadStaysLinked_data() {
    QTest::addColumn<KeyringAtLaunch>("keyringAtLaunch");
    QTest::addColumn<QString>("reason");
    // Whether the settings file holds the Dropbox folder chosen (else only the keychain does: the
    // file was written anew since).
    QTest::addColumn<bool>("settingsHoldTheFolder");
    const QString locked =
        QStringLiteral("Your keyring is locked, so Kelvora cannot reach your Dropbox account. "
                       "Syncing starts again once the keyring is unlocked.");
    QTest::newRow("keyring locked") << KeyringAtLaunch::Locked << locked << true;
    QTest::newRow("keyring not running")
        << KeyringAtLaunch::NotRunning
        << QStringLiteral("The keyring is not running yet, so Kelvora cannot reach your Dropbox "
                          "account. Syncing starts again once the keyring answers.")
        << true;
    QTest::newRow("keychain file unreadable")
        << KeyringAtLaunch::FileUnreadable
        << QStringLiteral("The keyring could not be read, so Kelvora cannot reach your Dropbox "
                          "account. Kelvora tries again.")
        << true;
    QTest::newRow("keyring locked, no folder in the settings")
        << KeyringAtLaunch::Locked << locked << false;
}

// The process's Dropbox client reads the authorisation once, at its first launch: one row a run
// (see CMakeLists.txt).
void DropboxLinkInAppTest::linkThatCannotBeReadStaysLinked() {
    QFETCH(KeyringAtLaunch, keyringAtLaunch);
    QFETCH(QString, reason);
    QFETCH(bool, settingsHoldTheFolder);
    if (!PrivateKeyring::available())
        QSKIP("runs in a private keyring session (test_dropbox_link_in_app_*)");
    qunsetenv("KELVORA_KEYCHAIN");
    DropboxEmulator emulator;
    QVERIFY2(emulator.isRunning(), qPrintable(emulator.errorString()));
    QVERIFY(putDocumentInTheChosenFolder(emulator));
    RunningKelvora kelvora;
    PrivateKeyring keyring;
    QVERIFY(startKeychain(keyringAtLaunch, keyring));
    // Linked earlier, with no passcode, to a Dropbox folder of the user's choosing, which the
    // settings and the keychain's copy of them hold as the last start left them.
    QVERIFY(settings::PasscodeManager::sharedPasscodeManager().setPasscode(QString()));
    QVERIFY(emulator.storeIssuedTokens(platform::Keychain::standard()));
    platform::Keychain keyringItself(backendAt(keyringAtLaunch));
    dropbox::TokenStore stored(keyringItself);
    const dropbox::Credentials linkedEarlier = stored.load();
    QVERIFY(!linkedEarlier.accessToken.isEmpty());
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (settingsHoldTheFolder)
        defaults.setString(ServerRootDefaultsKey, ChosenServerRoot);
    defaults.setString(TextFileExtensionsDefaultsKey, ChosenTypes);
    defaults.synchronize();
    KeychainManager::sharedKeychainManager().setValue(ChosenServerRoot, ServerRootDefaultsKey);
    KeychainManager::sharedKeychainManager().setValue(ChosenTypes, TextFileExtensionsDefaultsKey);
    const QStringList chosen{ChosenServerRoot, ChosenTypes};
    QCOMPARE(keptInTheKeychain(keyringAtLaunch), chosen);
    QVERIFY(emulator.clearRequestLog());
    QVERIFY(writeLocalDocument());
    QVERIFY(makeUnreadable(keyringAtLaunch, keyring));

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
    QVERIFY(makeReadable(keyringAtLaunch, keyring));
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
    // With the Dropbox folder chosen, not the whole Dropbox, which the keychain could not tell
    // at launch; its copy of the settings is as it was.
    syncsTheChosenFolderAlone(kelvora, emulator);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(keptInTheKeychain(keyringAtLaunch), chosen);
    QCOMPARE(defaults.stringForKey(ServerRootDefaultsKey), ChosenServerRoot);
    QCOMPARE(defaults.stringForKey(TextFileExtensionsDefaultsKey), ChosenTypes);
}

void DropboxLinkInAppTest::settingsTheKeychainKeepsComeBackOnceItAnswers_data() {
    QTest::addColumn<KeyringAtLaunch>("keyringAtLaunch");
    QTest::newRow("keyring locked") << KeyringAtLaunch::Locked;
    QTest::newRow("keyring not running") << KeyringAtLaunch::NotRunning;
    QTest::newRow("keychain file unreadable") << KeyringAtLaunch::FileUnreadable;
}

// Not linked. The keychain keeps a copy of the Dropbox folder and the synced file types chosen,
// which the settings file, written anew since, no longer holds. While the keychain cannot be
// read, its copy is neither taken for none nor written over with what the settings file holds;
// once it answers, the Dropbox settings show the folder and the types chosen, and a link made
// then syncs that folder.
void DropboxLinkInAppTest::settingsTheKeychainKeepsComeBackOnceItAnswers() {
    QFETCH(KeyringAtLaunch, keyringAtLaunch);
    if (!PrivateKeyring::available())
        QSKIP("runs in a private keyring session (test_dropbox_link_in_app_*)");
    qunsetenv("KELVORA_KEYCHAIN");
    DropboxEmulator emulator;
    QVERIFY2(emulator.isRunning(), qPrintable(emulator.errorString()));
    QVERIFY(putDocumentInTheChosenFolder(emulator));
    RunningKelvora kelvora;
    PrivateKeyring keyring;
    QVERIFY(startKeychain(keyringAtLaunch, keyring));
    QVERIFY(settings::PasscodeManager::sharedPasscodeManager().setPasscode(QString()));
    KeychainManager::sharedKeychainManager().setValue(ChosenServerRoot, ServerRootDefaultsKey);
    KeychainManager::sharedKeychainManager().setValue(ChosenTypes, TextFileExtensionsDefaultsKey);
    const QStringList chosen{ChosenServerRoot, ChosenTypes};
    QCOMPARE(keptInTheKeychain(keyringAtLaunch), chosen);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    QVERIFY(!defaults.hasStoredValue(ServerRootDefaultsKey));
    QVERIFY(!defaults.hasStoredValue(TextFileExtensionsDefaultsKey));
    QVERIFY(writeLocalDocument());
    QVERIFY(makeUnreadable(keyringAtLaunch, keyring));

    QVERIFY(kelvora.launch());
    QVERIFY(kelvora.openFromDocumentBrowser(QStringLiteral("Written here.txt")));
    const auto openDropboxSettings = [&kelvora] {
        return kelvora.click(
                   kelvora.waitForControl(QAccessible::Button, QStringLiteral("Settings"))) &&
               kelvora.click(
                   kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Dropbox")));
    };
    QVERIFY(openDropboxSettings());
    // Until then the screen shows what the settings file holds: the folder Kelvora starts with,
    // not the whole Dropbox.
    QCOMPARE(fieldText(kelvora, QStringLiteral("Link Folder")), QStringLiteral("/Pennrow"));
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Done"))));
    QVERIFY(
        RunningKelvora::waitFor([&kelvora] { return !kelvora.find(QAccessible::ListItem, Link); }));

    QVERIFY(makeReadable(keyringAtLaunch, keyring));
    QVERIFY(RunningKelvora::waitFor(
        [&] { return defaults.stringForKey(ServerRootDefaultsKey) == ChosenServerRoot; },
        3 * platform::KeychainAccess::RetryIntervalMs + 5000));
    QVERIFY(openDropboxSettings());
    QCOMPARE(fieldText(kelvora, QStringLiteral("Link Folder")), ChosenServerRoot);
    QCOMPARE(fieldText(kelvora, QStringLiteral("Sync File Types")), ChosenTypes);
    QCOMPARE(keptInTheKeychain(keyringAtLaunch), chosen);

    // The user links the account: the folder the screen shows is the one that syncs.
    QUrl opened;
    dropbox::ClientsManager &clients = PathController::dropboxClientsManager();
    clients.setOpenURLHandler([&opened](const QUrl &url) {
        opened = url;
        return true;
    });
    QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::ListItem, Link)));
    QVERIFY(RunningKelvora::waitFor([&opened] { return opened.isValid(); }));
    QVERIFY(DropboxEmulator::followInBrowser(opened));
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, Unlink, 10000),
             qPrintable(kelvora.describe()));
    syncsTheChosenFolderAlone(kelvora, emulator);
    if (QTest::currentTestFailed())
        return;
    clients.unlinkAndResetClients();
}

QTEST_MAIN(DropboxLinkInAppTest)
#include "tst_dropboxlinkinapp.moc"
