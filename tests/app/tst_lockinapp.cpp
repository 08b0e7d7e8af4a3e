// The passcode lock of the running application, as main launches it with a passcode set: every
// road into the program (keys, clicks, user activities, URL commands, handed-over files, a second
// window, the snippet and Dropbox callbacks, a sync's alert) leaves the window behind the lock as
// it was and puts nothing above the lock; what was asked for runs once the right passcode is typed.

#include "MirrorFile.h"
#include "Notices.h"
#include "PrivateKeyring.h"
#include "RunningKelvora.h"
#include "Watchdog.h"
#include "components/snippets/SnippetTestSupport.h"

#include "app/KelvoraApplication.h"
#include "components/dropbox/ClientsManager.h"
#include "components/lock/LockComponent.h"
#include "components/lock/LockSplashViewController.h"
#include "components/lock/PasscodeAttempts.h"
#include "components/lock/PasscodeHash.h"
#include "components/snippets/CompanionAppProbe.h"
#include "components/snippets/SnippetClient.h"
#include "components/snippets/SnippetStore.h"
#include "platform/Keychain.h"
#include "platform/KeychainAccess.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "settings/lock/PasscodeManager.h"
#include "settings/lock/PasscodeViewController.h"
#include "shell/ApplicationController.h"
#include "shell/PathServices.h"
#include "shell/ShellKeys.h"
#include "store/PathController.h"

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <memory>

using settings::PasscodeManager;

namespace {

const QString Passcode = QStringLiteral("2580");
const QString EnterPasscode = QStringLiteral("Please enter your passcode");

// Where a lock comes over a window.
enum class LockRoad { Launch, NewWindow, Background };

// How the keychain stands when the lock is to check the passcode.
enum class KeychainState {
    KeyringLockedAtStart,
    KeyringLocksWhileTheLockShows,
    NoSecretServiceAtStart,
    ReadError,
};

// How the keychain answers a launch after the passcode was stored.
enum class KeychainAnswer {
    // Another keyring is the Secret Service, which holds nothing of Kelvora's; then its own
    // comes back, locked.
    AnotherKeyring,
    // The private file is forced, while the passcode is in the keyring.
    FileBackendForced,
    // One byte appended to the keychain file, before the launch or while the lock shows.
    StrayByteBeforeLaunch,
    StrayByteWhileLocked,
};

const QString NotInTheKeyring = QStringLiteral("The keyring that answers does not hold Kelvora's "
                                               "passcode, so the passcode cannot be checked.");
const QString NotInTheFile = QStringLiteral(
    "Kelvora's keychain file does not hold its passcode, so the passcode cannot be checked.");
const QString FileDamaged = QStringLiteral("Kelvora's keychain file is damaged, so the passcode "
                                           "cannot be checked. Kelvora reads it again once it is "
                                           "mended.");

// A keychain that takes every write and keeps nothing.
class ForgetfulKeychain : public platform::Keychain {
public:
    ForgetfulKeychain()
        : platform::Keychain(Backend::PrivateFile, QStringLiteral("/nonexistent/keychain.json")) {}
    QString password(const QString &, const QString &, platform::Error *error) const override {
        platform::Error::assign(error, platform::Error());
        return {};
    }
    bool setPassword(const QString &, const QString &, const QString &,
                     platform::Error *error) override {
        platform::Error::assign(error, platform::Error());
        return true;
    }
    bool deletePassword(const QString &, const QString &, platform::Error *error) override {
        platform::Error::assign(error, platform::Error());
        return true;
    }
};

const QString KeyringLocked = QStringLiteral(
    "Your keyring is locked, so the passcode cannot be checked. Unlock the keyring to go on.");
const QString NoKeyring = QStringLiteral(
    "The keyring is not running yet, so the passcode cannot be checked. Kelvora waits for it.");
const QString KeyringUnreadable = QStringLiteral(
    "The keyring could not be read, so the passcode cannot be checked. Kelvora tries again.");

// Whether an editor anywhere in the program holds text: the document it was opened on.
bool anyDocumentLoaded() {
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *editor = qobject_cast<QTextEdit *>(widget);
            editor && !editor->toPlainText().isEmpty())
            return true;
    }
    return false;
}

// What the program is asked to do while the lock shows.
enum class Road {
    SettingsActivity,
    AdvancedSettingsActivity,
    FontsAndColorsActivity,
    NewFileActivity,
    URLCommand,
    HandedOverFile,
    SnippetCallback,
    DropboxRedirect,
    SyncAlert,
};

// Every file below folder with its contents: what a change behind the lock would alter.
QMap<QString, QByteArray> filesBelow(const QString &folder) {
    QMap<QString, QByteArray> files;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        QFile file(path);
        files.insert(path.mid(folder.size()),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return files;
}

// The files that differ between two readings, one a line.
QString changedFiles(const QMap<QString, QByteArray> &before,
                     const QMap<QString, QByteArray> &after) {
    QStringList changed;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (before.value(it.key()) != it.value() || !before.contains(it.key()))
            changed << it.key();
    }
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            changed << it.key() + QStringLiteral(" (gone)");
    }
    return changed.join(QLatin1Char('\n'));
}

// The top-level windows shown over the application's windows: menus and dialogs.
QList<QWidget *> shownPopupsAndDialogs() {
    QList<QWidget *> shown;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && !qobject_cast<platform::Window *>(top))
            shown.append(top);
    }
    return shown;
}

// The name of every control a screen reader reaches from the application and is told is shown,
// however deep and whatever its parents say.
QStringList shownToScreenReaders() {
    QStringList names;
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *control) {
        if (!control || !control->isValid())
            return;
        if (!control->state().invisible)
            names << control->text(QAccessible::Name);
        for (int index = 0; index < control->childCount(); ++index)
            walk(control->child(index));
    };
    walk(QAccessible::queryAccessibleInterface(qApp));
    return names;
}

// Every object an accessibility client reaches by asking for it by its path, one number after
// the other (Qt gives each object the next number, from INT_MAX + 1), with no need of the tree:
// what each answers of itself (name, value, description and text). The bridge refuses every call
// to an object that is not valid.
QStringList textsReachedByPath() {
    QWidget probe;
    const QAccessible::Id next =
        QAccessible::uniqueId(QAccessible::queryAccessibleInterface(&probe));
    QStringList texts;
    for (QAccessible::Id id = QAccessible::Id(INT_MAX) + 1; id < next; ++id) {
        QAccessibleInterface *object = QAccessible::accessibleInterface(id);
        if (!object || !object->isValid())
            continue;
        for (const QAccessible::Text kind :
             {QAccessible::Name, QAccessible::Value, QAccessible::Description})
            texts << object->text(kind);
        if (QAccessibleTextInterface *text = object->textInterface())
            texts << text->text(0, text->characterCount());
    }
    return texts;
}

// The texts of texts that hold any of words.
QStringList holding(const QStringList &texts, const QStringList &words) {
    QStringList found;
    for (const QString &text : texts) {
        if (std::any_of(words.cbegin(), words.cend(),
                        [&text](const QString &word) { return text.contains(word); }))
            found << text.left(60);
    }
    return found;
}

// Every widget and shortcut that keys and clicks reach while it watches, apart from the lock's
// own view (and what it holds) and the window, where what the lock does not take ends.
class InputReceivers : public QObject {
public:
    InputReceivers(QWidget *lockView, QWidget *window)
        : m_lockView(lockView)
        , m_window(window) {
        qApp->installEventFilter(this);
    }
    ~InputReceivers() override { qApp->removeEventFilter(this); }

    bool lockReceivedInput() const { return m_lockReceived; }
    // What received input that is not the lock's, one description each.
    QStringList behindTheLock() const { return m_behind; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Shortcut:
            m_behind << QStringLiteral("shortcut of %1").arg(describe(watched));
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (!widget || widget == m_window)
                break;
            if (widget == m_lockView || m_lockView->isAncestorOf(widget))
                m_lockReceived = true;
            else
                m_behind << describe(watched);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    static QString describe(QObject *object) {
        return QStringLiteral("%1 %2").arg(QString::fromLatin1(object->metaObject()->className()),
                                           object->objectName());
    }

    QPointer<QWidget> m_lockView;
    QPointer<QWidget> m_window;
    bool m_lockReceived = false;
    QStringList m_behind;
};

// Runs the event loop until everything posted before now has been handled: the next turn, at
// which what an event set going (a deferred command, a queued presentation) comes.
void finishTheTurn() {
    bool reached = false;
    QTimer::singleShot(0, qApp, [&reached] { reached = true; });
    QTRY_VERIFY(reached);
}

} // namespace

class LockInAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void roadsWaitForTheUnlock_data();
    void roadsWaitForTheUnlock();
    void keysAndClicksStayInTheLock();
    void secondWindowOpensLocked();
    void windowOpensBehindTheBiometricLock();
    void settingsBelowTheLockStayUnreachable();
    void passcodeTheKeychainDoesNotKeepIsNeitherSetNorClaimed();
    void wrongAttemptsCountAcrossARestartAndWaitLonger();
    void whatTheLaunchPutsOffWaitsForTheUnlockToo();
    void storedPasscodeLocksWhateverTheSettingsSay_data();
    void storedPasscodeLocksWhateverTheSettingsSay();
    void wrongAttemptsSurviveEditsOfTheMirror();
    void screenReadersFindNothingBehindTheLock();
    void objectsAskedForByPathHoldNothingBehindTheLock();
    void wrongPasscodeSaysSo();
    void aKeychainFileMendedBehindTheLockIsNotToldOfAsDamaged();
    void requestsAskedForAgainWhileLockedAreCarriedOutOnce();
    void lockStaysUntilThePasscodeCanBeChecked_data();
    void lockStaysUntilThePasscodeCanBeChecked();
    void noPasscodeEverSetMeansNoLockWhateverTheKeyring();
    void newPasscodeWaitsForALockedKeyring_data();
    void newPasscodeWaitsForALockedKeyring();
    void lockStaysWhateverTheKeychainAnswers_data();
    void lockStaysWhateverTheKeychainAnswers();
    void lockOnTheUsersOwnRoadWaitsForTheKeyring();
    void passcodeTheKeychainForgetsIsNotSetOnEitherRoad_data();
    void passcodeTheKeychainForgetsIsNotSetOnEitherRoad();
    void quittingWithAPasscodeNotStoredYetSaysSo();
    void windowTitlesNameOnlyWhatTheWindowShows();
    void settingAPasscodeWorksFromTheKeyboard_data();
    void settingAPasscodeWorksFromTheKeyboard();
    void storedPasscodeLocksOnEveryRoad_data();
    void storedPasscodeLocksOnEveryRoad();
    void biometricRoadWaitsAfterWrongPasscodesAsTheOwnScreenDoes();
    void biometricLockSettingsWorkWithTheKeysAlone_data();
    void biometricLockSettingsWorkWithTheKeysAlone();

private:
    // Launches with the passcode set and switched on; the lock shows in the first window.
    bool launchLocked();
    // Whether window is locked, its lock the topmost thing it shows, with nothing over it.
    bool lockIsTopmost(platform::Window *window) const;
    // The user leaves Kelvora for a while and comes back: true when the window is locked then.
    bool leaveAndComeBack();
    // Opens the Advanced settings from the document browser; their Passcode switch.
    QAccessibleInterface *openAdvancedSettings();
    // Types the passcode into the lock of the focus window.
    void typePasscode(const QString &passcode);
    // Wrong passcodes typed until no more are free; true once the lock says how long to wait.
    bool useUpTheFreeAttempts();
    // Another machine changes the settings mirror: changed stored, removed taken out, and a sort
    // order of order with them, by which the test sees that the file has been read. False when
    // it was not read.
    bool editMirror(QVariantMap changed, const QStringList &removed, qint64 order);
    // Opens the first sample in the editor, then leaves the window and comes back, which locks
    // it again. focused: where the keyboard focus was when the user left.
    bool lockOverTheEditor(QWidget **focused);
    // Types the passcode into the own passcode screen of the focus window and waits until it has
    // been checked.
    bool typeAndWaitForTheCheck(const QString &passcode);
    // Types the passcode into whichever lock the window shows (the splash's entry opened first)
    // and waits until it has been checked.
    bool typeIntoTheLock(platform::Window *window, const QString &passcode);
    // The keyring recorded as Kelvora's, started, with no passcode of an earlier case left in it
    // (it outlives the test's sandbox).
    static bool startTheKeyringWithoutAPasscode(PrivateKeyring &keyring);
    // Sets a passcode through the settings (the Passcode switch, or the lock settings' Set
    // Passcode on the biometric road), typed twice; true once it was typed the second time.
    bool setPasscodeThroughTheSettings(bool biometric);

    std::unique_ptr<RunningKelvora> m_kelvora;
};

void LockInAppTest::init() {
    m_kelvora = std::make_unique<RunningKelvora>();
}

void LockInAppTest::cleanup() {
    // First: a test's clock reads a variable of the test, gone by now, and quitting still locks.
    PasscodeManager::sharedPasscodeManager().setClockForTesting({});
    m_kelvora.reset();
    snippets::CompanionAppProbe::setProbeForTesting({});
    qunsetenv("KELVORA_BIOMETRICS");
}

bool LockInAppTest::launchLocked() {
    if (!PasscodeManager::sharedPasscodeManager().setPasscode(Passcode))
        return false;
    platform::UserDefaults::standard().setBool(shell::PasscodeEnableDefaultsKey, true);
    return m_kelvora->launch() && m_kelvora->window() && m_kelvora->window()->isLocked();
}

bool LockInAppTest::lockIsTopmost(platform::Window *window) const {
    if (!window || !window->isLocked())
        return false;
    const QList<platform::ViewController *> presented = window->presentedControllers();
    return !presented.isEmpty() && presented.last() == window->lockingController() &&
           !window->lockingController()->presentedViewController() &&
           platform::Alert::visibleAlerts().isEmpty() && shownPopupsAndDialogs().isEmpty();
}

void LockInAppTest::typePasscode(const QString &passcode) {
    QWidget *focused = RunningKelvora::focusWidget();
    QVERIFY2(focused && focused->accessibleName() == QStringLiteral("Passcode"),
             qPrintable(focused ? focused->objectName() : QStringLiteral("no focus")));
    m_kelvora->type(passcode);
}

bool LockInAppTest::lockOverTheEditor(QWidget **focused) {
    RunningKelvora &kelvora = *m_kelvora;
    if (!kelvora.openFromDocumentBrowser(QStringLiteral("Hello.txt")))
        return false;
    *focused = RunningKelvora::focusWidget();
    return leaveAndComeBack();
}

bool LockInAppTest::leaveAndComeBack() {
    platform::Window *window = m_kelvora->window();
    window->showMinimized();
    window->showNormal();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window) && window->isLocked();
}

QAccessibleInterface *LockInAppTest::openAdvancedSettings() {
    RunningKelvora &kelvora = *m_kelvora;
    if (!kelvora.click(kelvora.waitForControl(QAccessible::Button, QStringLiteral("Settings"))) ||
        !kelvora.click(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Advanced"))))
        return nullptr;
    return kelvora.waitForControl(QAccessible::CheckBox, QStringLiteral("Passcode"));
}

void LockInAppTest::roadsWaitForTheUnlock_data() {
    QTest::addColumn<Road>("road");
    // What a later launch hands over (the desktop's actions, a link, a file to open).
    QTest::addColumn<QString>("argument");
    QTest::newRow("settings activity")
        << Road::SettingsActivity << QStringLiteral("--activity=com.zt.Corvane.openSettings");
    QTest::newRow("Advanced settings activity")
        << Road::AdvancedSettingsActivity
        << QStringLiteral("--activity=com.zt.Corvane.openADSettings");
    QTest::newRow("Fonts & Colors activity")
        << Road::FontsAndColorsActivity
        << QStringLiteral("--activity=com.zt.Corvane.openFCSettings");
    QTest::newRow("new file activity")
        << Road::NewFileActivity << QStringLiteral("--activity=com.zt.Corvane.newFile");
    QTest::newRow("URL command") << Road::URLCommand
                                 << QStringLiteral(
                                        "kelvora://create?body=Written%20while%20locked");
    QTest::newRow("handed-over file") << Road::HandedOverFile << QString();
    QTest::newRow("snippet callback") << Road::SnippetCallback << QString();
    QTest::newRow("Dropbox redirect") << Road::DropboxRedirect << QString();
    QTest::newRow("sync alert") << Road::SyncAlert << QString();
}

void LockInAppTest::roadsWaitForTheUnlock() {
    QFETCH(Road, road);
    QFETCH(QString, argument);
    RunningKelvora &kelvora = *m_kelvora;
    const QString outside = kelvora.sandbox().writeFile(QStringLiteral("Elsewhere/Handed.txt"),
                                                        "handed over while locked\n");

    // What was asked for before the lock came: a snippet fetch, a Dropbox link.
    snippets::CompanionAppProbe::setProbeForTesting([] { return true; });
    RecordingURLOpener desktop;
    QList<QUrl> browserOpened;
    QVERIFY(launchLocked());
    platform::Window *window = kelvora.window();
    if (road == Road::SnippetCallback) {
        snippets::SnippetClient client(QStringLiteral("Kelvora"),
                                       QStringLiteral("kelvora-get-snippets-xc"));
        QVERIFY(client.getSnippets());
        QCOMPARE(desktop.opened.size(), 1);
    }
    dropbox::ClientsManager &dropbox = PathController::dropboxClientsManager();
    if (road == Road::DropboxRedirect) {
        dropbox.setOpenURLHandler([&browserOpened](const QUrl &url) {
            browserOpened << url;
            return true;
        });
        QVERIFY(dropbox.authorize());
        QCOMPARE(browserOpened.size(), 1);
    }

    const QString documents = kelvora.documentsPath();
    const QMap<QString, QByteArray> before = filesBelow(kelvora.documentsPath());
    const qsizetype documentsBefore = QDir(documents).entryList(QDir::Files).size();
    platform::ViewController *root = window->rootViewController();
    QVERIFY(lockIsTopmost(window));

    const auto laterLaunch = [&kelvora](const QString &argument) {
        const platform::LaunchReply reply = kelvora.kelvora().dispatchLaterLaunch(
            platform::LaunchMessage{QDir::currentPath(), {argument}});
        QVERIFY2(reply.errors.isEmpty(), qPrintable(reply.errors.join(QLatin1Char('\n'))));
    };
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> browserReturn;
    // The turn each road takes while the window is locked: what it asks for waits for the unlock.
    QSignalSpy held(window, &platform::Window::heldUntilUnlocked);
    switch (road) {
    case Road::HandedOverFile:
        laterLaunch(outside);
        break;
    default:
        laterLaunch(argument);
        break;
    case Road::SnippetCallback:
        laterLaunch(companionAnswer(
            desktop.opened.first(), QStringLiteral("x-success"),
            encodedSnippets({{QStringLiteral("sig"), QStringLiteral("Best regards")}})));
        break;
    case Road::SyncAlert:
        // A sync asked for before the lock came finds no linked account.
        kelvora.kelvora().delegate().pathController()->beginFullSync(nullptr);
        break;
    case Road::DropboxRedirect: {
        // The browser comes back to Kelvora's listener: the user declined.
        const QUrlQuery asked(browserOpened.first());
        QUrl back(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        back.setQuery(QStringLiteral("state=%1&error=access_denied")
                          .arg(asked.queryItemValue(QStringLiteral("state"))));
        QSignalSpy received(&dropbox, &dropbox::ClientsManager::redirectURLReceived);
        browserReturn.reset(network.get(QNetworkRequest(back)));
        QVERIFY(received.wait(5000));
        break;
    }
    }
    QVERIFY2(!held.isEmpty() || held.wait(5000), "the road reaches the lock and waits there");

    // Nothing behind the lock changed and nothing stands above it.
    QVERIFY(lockIsTopmost(window));
    QCOMPARE(window->rootViewController(), root);
    QCOMPARE(changedFiles(before, filesBelow(kelvora.documentsPath())), QString());
    QVERIFY(!QFileInfo::exists(platform::Sandbox::inboxPath()));
    if (road == Road::DropboxRedirect)
        QVERIFY(dropbox.isAuthorizing());
    QCOMPARE(kelvora.find(QAccessible::ListItem, QStringLiteral("Hello")), nullptr);

    // The right passcode, and what waited runs.
    typePasscode(Passcode);
    QTRY_VERIFY(!window->isLocked());
    switch (road) {
    case Road::SettingsActivity:
        QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Fonts & Colors")),
                 qPrintable(kelvora.describe()));
        break;
    case Road::AdvancedSettingsActivity:
        QVERIFY2(kelvora.waitForControl(QAccessible::CheckBox, QStringLiteral("Passcode")),
                 qPrintable(kelvora.describe()));
        break;
    case Road::FontsAndColorsActivity:
        QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Font")),
                 qPrintable(kelvora.describe()));
        break;
    case Road::NewFileActivity:
        QTRY_COMPARE(QDir(documents).entryList(QDir::Files).size(), documentsBefore + 1);
        break;
    case Road::URLCommand: {
        const auto written = [&documents] {
            for (const QString &name : QDir(documents).entryList(QDir::Files)) {
                QFile file(QDir(documents).filePath(name));
                if (file.open(QIODevice::ReadOnly) &&
                    file.readAll().contains("Written while locked"))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY2(written(),
                     qPrintable(QDir(documents).entryList(QDir::Files).join(QLatin1Char(','))));
        break;
    }
    case Road::HandedOverFile:
        QTRY_VERIFY(QFileInfo::exists(QDir(documents).filePath(QStringLiteral("Handed.txt"))));
        break;
    case Road::SnippetCallback:
        QTRY_VERIFY(snippets::SnippetStore::snippets().contains(QStringLiteral("sig")));
        break;
    case Road::DropboxRedirect:
        QTRY_VERIFY(!dropbox.isAuthorizing());
        break;
    case Road::SyncAlert: {
        // The alert shows in the window, once the lock is gone.
        QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
        platform::Alert *alert = platform::Alert::visibleAlerts().first();
        QCOMPARE(alert->alertTitle(), QStringLiteral("Dropbox isn't linked"));
        QCOMPARE(alert->message(),
                 QStringLiteral("To sync you must first link to Dropbox in Kelvora's settings."));
        QCOMPARE(alert->view()->window(), static_cast<QWidget *>(window));
        QVERIFY(alert->view()->isVisible());
        break;
    }
    }
}

void LockInAppTest::keysAndClicksStayInTheLock() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(launchLocked());
    typePasscode(Passcode);
    QTRY_VERIFY(!kelvora.window()->isLocked());
    QWidget *focusedBefore = nullptr;
    QVERIFY(lockOverTheEditor(&focusedBefore));
    QVERIFY(focusedBefore);
    platform::Window *window = kelvora.window();
    const QString hello = kelvora.documentsPath() + QStringLiteral("/Hello.txt");
    const QMap<QString, QByteArray> before = filesBelow(kelvora.documentsPath());
    auto *editor = window->findChild<QTextEdit *>();
    QVERIFY(editor);
    const QString text = editor->toPlainText();
    QWidget *field = RunningKelvora::focusWidget();
    QVERIFY(field && field->accessibleName() == QStringLiteral("Passcode"));

    // The content behind is neither usable nor read out.
    QVERIFY(!editor->isEnabled() || !editor->isVisibleTo(window));
    QVERIFY(!editor->isVisible());
    QCOMPARE(kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents")), nullptr);
    QVERIFY(kelvora.find(QAccessible::StaticText, EnterPasscode));

    // Focus keys, the editor's key commands (settings, rename, search, new file), and clicks
    // where the editor and its bars are. Each goes to the lock and no further: nothing behind it
    // receives one, no shortcut fires, and nothing is asked for that would wait for the unlock.
    InputReceivers receivers(window->lockingController()->view(), window);
    QSignalSpy held(window, &platform::Window::heldUntilUnlocked);
    const QList<QPair<Qt::Key, Qt::KeyboardModifiers>> keys = {
        {Qt::Key_Tab, Qt::NoModifier},
        {Qt::Key_Backtab, Qt::ShiftModifier},
        {Qt::Key_Tab, Qt::ControlModifier},
        {Qt::Key_S, Qt::MetaModifier},
        {Qt::Key_2, Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_F, Qt::ControlModifier},
        {Qt::Key_N, Qt::ControlModifier},
        {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_Escape, Qt::NoModifier},
        {Qt::Key_F10, Qt::NoModifier},
        {Qt::Key_Alt, Qt::NoModifier},
    };
    for (const auto &[key, modifiers] : keys) {
        kelvora.press(key, modifiers);
        QCOMPARE(RunningKelvora::focusWidget(), field);
    }
    for (const QPoint point :
         {QPoint(40, 20), QPoint(window->width() / 2, window->height() / 2),
          QPoint(window->width() - 30, 20), QPoint(window->width() / 2, window->height() - 20)}) {
        kelvora.clickAt(window, point);
        QCOMPARE(RunningKelvora::focusWidget(), field);
    }
    QVERIFY(receivers.lockReceivedInput());
    QCOMPARE(receivers.behindTheLock(), QStringList());
    // What the keys and clicks set going (a deferred command, a sheet) comes at the next turn.
    finishTheTurn();
    QCOMPARE(held.count(), 0);
    QCOMPARE(receivers.behindTheLock(), QStringList());
    QVERIFY(lockIsTopmost(window));
    QCOMPARE(editor->toPlainText(), text);
    QCOMPARE(changedFiles(before, filesBelow(kelvora.documentsPath())), QString());
    QCOMPARE(PasscodeManager::sharedPasscodeManager().failedAttempts(), 0);

    // Unlocked, the editor is back as it was, and takes the keyboard again.
    typePasscode(Passcode);
    QTRY_VERIFY(!window->isLocked());
    QVERIFY(editor->isVisible() && editor->isEnabled());
    QVERIFY(kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents")));
    QTRY_COMPARE(RunningKelvora::focusWidget(), focusedBefore);
    QCOMPARE(QFile(hello).exists(), true);
}

void LockInAppTest::secondWindowOpensLocked() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(launchLocked());
    platform::Window *first = kelvora.window();
    platform::Application &application = kelvora.kelvora().application();
    QVERIFY(application.connectScene(platform::WindowSceneSessionRoleApplication));
    QTRY_COMPARE(kelvora.windows().size(), 2);
    platform::Window *second = kelvora.windows().last();
    QVERIFY(QTest::qWaitForWindowActive(second));
    QVERIFY(lockIsTopmost(second));
    QVERIFY(lockIsTopmost(first));
    QCOMPARE(kelvora.find(QAccessible::ListItem, QStringLiteral("Hello"), second), nullptr);

    // Each window asks for the passcode before it shows anything.
    typePasscode(Passcode);
    QTRY_VERIFY(!second->isLocked());
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Kelvora"), 5000, second),
             qPrintable(kelvora.describe()));
    // Each window is unlocked on its own: window 1 still shows nothing but its lock.
    QVERIFY(lockIsTopmost(first));
    QCOMPARE(kelvora.find(QAccessible::ListItem, QStringLiteral("Kelvora"), first), nullptr);
    first->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(first));
    typePasscode(Passcode);
    QTRY_VERIFY(!first->isLocked());
    QVERIFY(!second->isLocked());
}

// Where biometrics can be used the lock is the lock component's: a window that opens while it
// holds a passcode shows its splash screen and nothing of the window until the passcode is typed.
void LockInAppTest::windowOpensBehindTheBiometricLock() {
    qputenv("KELVORA_BIOMETRICS", "touchid");
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(kelvora.launch());
    platform::Window *first = kelvora.window();
    QVERIFY(!first->isLocked());
    // As the Touch ID settings store it.
    QVERIFY(lock::LockComponent::shared().setPasscode(Passcode));

    platform::Application &application = kelvora.kelvora().application();
    QVERIFY(application.connectScene(platform::WindowSceneSessionRoleApplication));
    QTRY_COMPARE(kelvora.windows().size(), 2);
    platform::Window *second = kelvora.windows().last();
    QVERIFY(QTest::qWaitForWindowActive(second));
    QVERIFY(lockIsTopmost(second));
    QVERIFY(qobject_cast<lock::LockSplashViewController *>(second->lockingController()));
    QCOMPARE(kelvora.find(QAccessible::ListItem, QStringLiteral("Kelvora"), second), nullptr);

    QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::Button,
                                                 QStringLiteral("Enter Passcode"), 5000, second)));
    kelvora.type(Passcode + QLatin1Char('\n'));
    QTRY_VERIFY(!second->isLocked());
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Kelvora"), 5000, second),
             qPrintable(kelvora.describe()));
}

void LockInAppTest::settingsBelowTheLockStayUnreachable() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(launchLocked());
    typePasscode(Passcode);
    platform::Window *window = kelvora.window();
    QTRY_VERIFY(!window->isLocked());
    // The Advanced settings are open when the user leaves.
    QAccessibleInterface *passcodeSwitch = openAdvancedSettings();
    QVERIFY2(passcodeSwitch, qPrintable(kelvora.describe()));
    QVERIFY(passcodeSwitch->state().checked);
    QVERIFY(leaveAndComeBack());

    // Neither the Passcode switch nor Dropbox's Unlink is there to be found or pressed.
    QVERIFY(lockIsTopmost(window));
    QCOMPARE(kelvora.find(QAccessible::CheckBox, QStringLiteral("Passcode")), nullptr);
    QCOMPARE(kelvora.find(QAccessible::ListItem, QStringLiteral("Dropbox")), nullptr);
    kelvora.press(Qt::Key_Tab);
    kelvora.press(Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(RunningKelvora::focusWidget()->accessibleName() == QStringLiteral("Passcode"));
    QVERIFY(PasscodeManager::sharedPasscodeManager().hasPasscode());
    QVERIFY(platform::UserDefaults::standard().boolForKey(shell::PasscodeEnableDefaultsKey));

    // Dismissing the settings below (as closing them from elsewhere would) leaves the lock.
    window->rootViewController()->dismissViewController(false);
    QVERIFY(lockIsTopmost(window));

    typePasscode(Passcode);
    QTRY_VERIFY(!window->isLocked());
    QVERIFY(PasscodeManager::sharedPasscodeManager().hasPasscode());

    // Unlocked, the switch asks for the passcode before it lets it go.
    passcodeSwitch = openAdvancedSettings();
    QVERIFY2(passcodeSwitch, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(passcodeSwitch));
    QVERIFY2(kelvora.waitForControl(QAccessible::StaticText, EnterPasscode),
             qPrintable(kelvora.describe()));
    QVERIFY(PasscodeManager::sharedPasscodeManager().hasPasscode());
    // A wrong one is checked (and said to be wrong) and leaves the passcode.
    typePasscode(QStringLiteral("1111"));
    QVERIFY(kelvora.waitForControl(QAccessible::AlertMessage,
                                   QStringLiteral("Wrong passcode. Try again.")));
    QVERIFY(PasscodeManager::sharedPasscodeManager().hasPasscode());
    typePasscode(Passcode);
    QTRY_VERIFY(!PasscodeManager::sharedPasscodeManager().hasPasscode());
    QVERIFY(!platform::UserDefaults::standard().boolForKey(shell::PasscodeEnableDefaultsKey));
}

void LockInAppTest::passcodeTheKeychainDoesNotKeepIsNeitherSetNorClaimed() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(kelvora.launch());
    // The keychain cannot be written: where its file belongs there is a folder.
    QFile::remove(platform::Keychain::privateFilePath());
    QVERIFY(QDir().mkpath(platform::Keychain::privateFilePath()));
    QAccessibleInterface *passcodeSwitch = openAdvancedSettings();
    QVERIFY2(passcodeSwitch, qPrintable(kelvora.describe()));
    QVERIFY(!passcodeSwitch->state().checked);
    QVERIFY(kelvora.click(passcodeSwitch));
    QVERIFY2(kelvora.waitForControl(QAccessible::StaticText, QStringLiteral("Enter a passcode")),
             qPrintable(kelvora.describe()));
    typePasscode(Passcode);
    QVERIFY2(
        kelvora.waitForControl(QAccessible::StaticText, QStringLiteral("Re-enter your passcode")),
        qPrintable(kelvora.describe()));
    typePasscode(Passcode);

    // An alert says so, and the switch is off.
    QVERIFY2(kelvora.waitForControl(QAccessible::StaticText, QStringLiteral("Passcode Not Set")),
             qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("OK"))));
    passcodeSwitch = kelvora.waitForControl(QAccessible::CheckBox, QStringLiteral("Passcode"));
    QVERIFY2(passcodeSwitch, qPrintable(kelvora.describe()));
    QVERIFY(!passcodeSwitch->state().checked);
    QVERIFY(!platform::UserDefaults::standard().boolForKey(shell::PasscodeEnableDefaultsKey));
    kelvora.terminate();

    // The next launch is not locked.
    QVERIFY(QDir(platform::Keychain::privateFilePath()).removeRecursively());
    QVERIFY(kelvora.launch());
    QVERIFY(!kelvora.window()->isLocked());
    QVERIFY(!PasscodeManager::sharedPasscodeManager().hasPasscode());
}

void LockInAppTest::wrongAttemptsCountAcrossARestartAndWaitLonger() {
    RunningKelvora &kelvora = *m_kelvora;
    qint64 now = 1700000000000;
    PasscodeManager::sharedPasscodeManager().setClockForTesting([&now] { return now; });
    QVERIFY(launchLocked());
    QVERIFY2(useUpTheFreeAttempts(), qPrintable(kelvora.describe()));
    kelvora.terminate();

    // Quitting does not undo the wait: the next launch still waits, even for the right passcode.
    now += 3000;
    QVERIFY(kelvora.launch());
    platform::Window *window = kelvora.window();
    QVERIFY(window->isLocked());
    QVERIFY2(kelvora.waitForControl(QAccessible::StaticText,
                                    QStringLiteral("Too many wrong passcodes. Try again in 7 "
                                                   "second(s).")),
             qPrintable(kelvora.describe()));
    // Typed during the wait, the right passcode is not taken: no character is kept and no check
    // is to come, so nothing can unlock later; the clock alone ends the wait.
    auto *screen = qobject_cast<settings::PasscodeViewController *>(window->lockingController());
    QVERIFY(screen);
    typePasscode(Passcode);
    QCOMPARE(screen->typedLength(), 0);
    QVERIFY(!screen->isCheckPending());
    QVERIFY(window->isLocked());

    // Once it has passed, one more wrong passcode waits twice as long; never for good.
    now += 7000;
    QVERIFY(kelvora.waitForControl(QAccessible::StaticText, EnterPasscode));
    typePasscode(QStringLiteral("1111"));
    QVERIFY2(kelvora.waitForControl(QAccessible::StaticText,
                                    QStringLiteral("Too many wrong passcodes. Try again in 20 "
                                                   "second(s).")),
             qPrintable(kelvora.describe()));
    now += 20000;
    QVERIFY(kelvora.waitForControl(QAccessible::StaticText, EnterPasscode));
    typePasscode(Passcode);
    QTRY_VERIFY(!window->isLocked());
    QCOMPARE(PasscodeManager::sharedPasscodeManager().failedAttempts(), 0);
}

bool LockInAppTest::useUpTheFreeAttempts() {
    PasscodeManager &manager = PasscodeManager::sharedPasscodeManager();
    for (int attempt = 1; attempt <= lock::PasscodeAttempts::FreeAttempts; ++attempt) {
        typePasscode(QStringLiteral("0000"));
        if (!RunningKelvora::waitFor([&] { return manager.failedAttempts() == attempt; }))
            return false;
    }
    return m_kelvora->waitForControl(
        QAccessible::StaticText,
        QStringLiteral("Too many wrong passcodes. Try again in 10 second(s)."));
}

bool LockInAppTest::editMirror(QVariantMap changed, const QStringList &removed, qint64 order) {
    changed.insert(shell::SortByDefaultsKey, order);
    return MirrorFile::write(changed, removed) && RunningKelvora::waitFor([order] {
               return platform::UserDefaults::standard().integerForKey(shell::SortByDefaultsKey) ==
                      order;
           });
}

// A launch puts off what its first frame does not need; that stays behind the lock too. The first
// launch remembers the sample it copies as the open document, which each window opens once it is
// unlocked: until the passcode is typed no widget of the process holds any of its text.
void LockInAppTest::whatTheLaunchPutsOffWaitsForTheUnlockToo() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(launchLocked());
    QFile hello(QDir(kelvora.documentsPath()).filePath(QStringLiteral("Hello.txt")));
    QVERIFY(hello.open(QIODevice::ReadOnly));
    const QString firstLine = QString::fromUtf8(hello.readLine()).trimmed();
    QVERIFY(firstLine.size() > 10);
    const auto editorsHoldingIt = [&firstLine] {
        int holding = 0;
        for (QWidget *widget : QApplication::allWidgets()) {
            const auto *editor = qobject_cast<QTextEdit *>(widget);
            holding += editor && editor->toPlainText().contains(firstLine);
        }
        return holding;
    };

    QTRY_VERIFY(platform::FirstFrame::shown());
    finishTheTurn();
    finishTheTurn();
    QVERIFY(lockIsTopmost(kelvora.window()));
    QCOMPARE(editorsHoldingIt(), 0);

    typePasscode(Passcode);
    QTRY_VERIFY(!kelvora.window()->isLocked());
    QTRY_VERIFY(editorsHoldingIt() > 0);
}

void LockInAppTest::storedPasscodeLocksWhateverTheSettingsSay_data() {
    QTest::addColumn<QString>("edit");
    QTest::newRow("the settings file says off") << "settings file off";
    QTest::newRow("the mirror says off") << "mirror off";
    QTest::newRow("the mirror drops the switch") << "mirror removes";
}

// The lock is this machine's own: with a passcode stored it is up at launch, whatever the settings
// file or another machine's settings say of it, and the mirror never carries its switch.
void LockInAppTest::storedPasscodeLocksWhateverTheSettingsSay() {
    QFETCH(QString, edit);
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(launchLocked());
    typePasscode(Passcode);
    QTRY_VERIFY(!kelvora.window()->isLocked());
    if (edit == QLatin1String("settings file off")) {
        kelvora.terminate();
        // Another program writes the file; the next launch reads it.
        platform::UserDefaults file(platform::UserDefaults::standardFilePath());
        file.setBool(shell::PasscodeEnableDefaultsKey, false);
        QVERIFY(file.synchronize());
        QVERIFY(platform::UserDefaults::standard().synchronize());
        QVERIFY(!platform::UserDefaults::standard().boolForKey(shell::PasscodeEnableDefaultsKey));
    } else {
        // The switch as an older Kelvora mirrored it, then changed by another machine.
        QVERIFY(editMirror({{shell::PasscodeEnableDefaultsKey, true}}, {}, 1));
        if (edit == QLatin1String("mirror off"))
            QVERIFY(editMirror({{shell::PasscodeEnableDefaultsKey, false}}, {}, 2));
        else
            QVERIFY(editMirror({}, {shell::PasscodeEnableDefaultsKey}, 2));
        kelvora.terminate();
        QVERIFY(!MirrorFile::read().contains(shell::PasscodeEnableDefaultsKey));
    }

    QVERIFY(kelvora.launch());
    QVERIFY(lockIsTopmost(kelvora.window()));
    QVERIFY(kelvora.waitForControl(QAccessible::StaticText, EnterPasscode));
    typePasscode(Passcode);
    QTRY_VERIFY(!kelvora.window()->isLocked());
    // The Passcode switch shows the lock as it is.
    QAccessibleInterface *passcodeSwitch = openAdvancedSettings();
    QVERIFY2(passcodeSwitch, qPrintable(kelvora.describe()));
    QVERIFY(passcodeSwitch->state().checked);
}

void LockInAppTest::wrongAttemptsSurviveEditsOfTheMirror() {
    RunningKelvora &kelvora = *m_kelvora;
    qint64 now = 1700000000000;
    PasscodeManager::sharedPasscodeManager().setClockForTesting([&now] { return now; });
    QVERIFY(launchLocked());
    QVERIFY2(useUpTheFreeAttempts(), qPrintable(kelvora.describe()));
    const int free = lock::PasscodeAttempts::FreeAttempts;
    const QString wait = QStringLiteral("Too many wrong passcodes. Try again in 10 second(s).");

    // Another machine empties the mirror of everything but a sort order.
    QJsonObject everything = MirrorFile::read();
    QVERIFY(editMirror({}, everything.keys(), 3));
    QCOMPARE(PasscodeManager::sharedPasscodeManager().failedAttempts(), free);
    QVERIFY(kelvora.find(QAccessible::StaticText, wait));
    kelvora.terminate();
    QVERIFY(kelvora.launch());
    QVERIFY(lockIsTopmost(kelvora.window()));
    QVERIFY2(kelvora.waitForControl(QAccessible::StaticText, wait), qPrintable(kelvora.describe()));
    QCOMPARE(PasscodeManager::sharedPasscodeManager().failedAttempts(), free);
}

// A screen reader walking the windows finds the lock and nothing of what it hides: no document's
// name, no place, no list, however the hidden views' rows judge their own visibility.
void LockInAppTest::screenReadersFindNothingBehindTheLock() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(launchLocked());
    const QStringList behind{QStringLiteral("Hello"), QStringLiteral("Tips & Tricks"),
                             QStringLiteral("Documents"), QStringLiteral("Home"),
                             QStringLiteral("Create Document")};
    QStringList shown = shownToScreenReaders();
    QVERIFY(shown.contains(QStringLiteral("Passcode")));
    for (const QString &name : behind)
        QVERIFY2(!shown.contains(name), qPrintable(name));

    // Unlocked, the same walk finds them.
    typePasscode(Passcode);
    QTRY_VERIFY(!kelvora.window()->isLocked());
    for (const QString &name : behind)
        QTRY_VERIFY2(shownToScreenReaders().contains(name), qPrintable(name));
}

// A document open when the window locks (the user leaves it and comes back) stays in its hidden
// editor, but no accessibility client reaches it, not even one that asks for objects by their
// paths: the editor's object, known by its path from before, is gone, and no object answers with
// the document's text or its name, or takes text to write into it. Unlocked, the editor is an
// object again, with the text as it was.
void LockInAppTest::objectsAskedForByPathHoldNothingBehindTheLock() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(launchLocked());
    typePasscode(Passcode);
    QTRY_VERIFY(!kelvora.window()->isLocked());
    QVERIFY(kelvora.openFromDocumentBrowser(QStringLiteral("Hello.txt")));
    platform::Window *window = kelvora.window();
    auto *editor = window->findChild<QTextEdit *>();
    QVERIFY(editor);
    const QString text = editor->toPlainText();
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    QVERIFY(firstLine.size() > 10);
    const QStringList privateWords{firstLine, QStringLiteral("Tips & Tricks")};
    QVERIFY(!holding(textsReachedByPath(), privateWords).isEmpty());
    QAccessibleInterface *editorObject =
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"));
    QVERIFY(editorObject && editorObject->editableTextInterface());
    const QAccessible::Id editorPath = QAccessible::uniqueId(editorObject);
    const QMap<QString, QByteArray> before = filesBelow(kelvora.documentsPath());

    QVERIFY(leaveAndComeBack());
    QVERIFY(lockIsTopmost(window));
    QCOMPARE(editor->toPlainText(), text);
    QCOMPARE(QAccessible::accessibleInterface(editorPath), nullptr);
    QVERIFY(!QAccessible::queryAccessibleInterface(editor)->isValid());
    QCOMPARE(holding(textsReachedByPath(), privateWords), QStringList());
    QCOMPARE(changedFiles(before, filesBelow(kelvora.documentsPath())), QString());
    // A change of the text behind the lock (a sync's merge) tells no client of it either.
    editor->textCursor().insertText(QStringLiteral("Merged in while locked. "));
    QCOMPARE(holding(textsReachedByPath(), {QStringLiteral("Merged in while locked")}),
             QStringList());
    // The lock itself is in reach.
    QVERIFY(QAccessible::queryAccessibleInterface(RunningKelvora::focusWidget())->isValid());

    typePasscode(Passcode);
    QTRY_VERIFY(!window->isLocked());
    editorObject =
        kelvora.waitForControl(QAccessible::EditableText, QStringLiteral("Document contents"));
    QVERIFY(editorObject && editorObject->isValid());
    QVERIFY(editorObject->textInterface()->text(0, 200).contains(firstLine));
    QVERIFY(!holding(textsReachedByPath(), privateWords).isEmpty());
}

// A wrong passcode sounds the bell and shakes the boxes (platform::Animation::shake, whose
// motion its own test shows; animations are off here); a line below the boxes says so as an
// alert, which a screen reader reads out as it appears, and the field the keyboard is in, which a
// screen reader follows, says so too. The next passcode typed takes the message away. The field
// is a password field that never holds what was typed, so no accessibility client is told it
// (the events themselves are read over AT-SPI in the screen-reader test).
void LockInAppTest::wrongPasscodeSaysSo() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(launchLocked());
    platform::Window *window = kelvora.window();
    const QString wrong = QStringLiteral("Wrong passcode. Try again.");
    QVERIFY(!kelvora.find(QAccessible::AlertMessage, wrong));
    QAccessibleInterface *field =
        QAccessible::queryAccessibleInterface(RunningKelvora::focusWidget());
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Passcode"));
    QVERIFY(field->state().passwordEdit);

    typePasscode(QStringLiteral("987"));
    QCOMPARE(field->text(QAccessible::Value), QString());
    QCOMPARE(qobject_cast<QLineEdit *>(RunningKelvora::focusWidget())->text(), QString());
    typePasscode(QStringLiteral("6"));
    QVERIFY(kelvora.waitForControl(QAccessible::AlertMessage, wrong));
    QVERIFY(window->isLocked());
    QCOMPARE(field->text(QAccessible::Description), wrong);

    typePasscode(Passcode.left(1));
    QCOMPARE(field->text(QAccessible::Description), QString());
    QVERIFY(!kelvora.find(QAccessible::AlertMessage, wrong));
    typePasscode(Passcode.mid(1));
    QTRY_VERIFY(!window->isLocked());
}

// The keychain file is damaged as Kelvora starts locked: the lock says why it cannot check the
// passcode, and the notice of the damage waits for the unlock. The user mends the file; the lock
// checks the passcode and opens, and the notice, which no longer holds, is not shown.
void LockInAppTest::aKeychainFileMendedBehindTheLockIsNotToldOfAsDamaged() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(PasscodeManager::sharedPasscodeManager().setPasscode(Passcode));
    platform::UserDefaults::standard().setBool(shell::PasscodeEnableDefaultsKey, true);
    QFile keychain(platform::Keychain::privateFilePath());
    const qint64 whole = keychain.size();
    QVERIFY(keychain.open(QIODevice::Append) && keychain.write("x") == 1);
    keychain.close();
    QVERIFY(kelvora.launch());
    platform::Window *window = kelvora.window();
    QVERIFY(window && window->isLocked());
    QVERIFY2(kelvora.waitForControl(QAccessible::AlertMessage, FileDamaged, 5000, window),
             qPrintable(kelvora.describe()));

    QVERIFY(keychain.resize(whole));
    QVERIFY2(RunningKelvora::waitFor(
                 [&] { return !kelvora.find(QAccessible::AlertMessage, FileDamaged, window); },
                 3 * platform::KeychainAccess::RetryIntervalMs + 5000),
             qPrintable(kelvora.describe()));
    QVERIFY(typeIntoTheLock(window, Passcode));
    QTRY_VERIFY(!window->isLocked());
    finishTheTurn();
    QVERIFY2(!Notices::titled(QStringLiteral("Keychain file damaged")).row,
             qPrintable(Notices::titles().join(QLatin1Char('|'))));
}

// The launcher's actions chosen while the lock shows wait for it; after the unlock each screen
// asked for opens once, however often it was asked for.
void LockInAppTest::requestsAskedForAgainWhileLockedAreCarriedOutOnce() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(launchLocked());
    platform::Window *window = kelvora.window();
    const QStringList asked{QStringLiteral("--activity=com.zt.Corvane.openSettings"),
                            QStringLiteral("--activity=com.zt.Corvane.openSettings"),
                            QStringLiteral("--activity=com.zt.Corvane.openADSettings"),
                            QStringLiteral("--activity=com.zt.Corvane.openSettings")};
    for (const QString &argument : asked) {
        const platform::LaunchReply reply = kelvora.kelvora().dispatchLaterLaunch(
            platform::LaunchMessage{QDir::currentPath(), {argument}});
        QVERIFY2(reply.errors.isEmpty(), qPrintable(reply.errors.join(QLatin1Char('\n'))));
    }
    QVERIFY(lockIsTopmost(window));

    typePasscode(Passcode);
    QTRY_VERIFY(!window->isLocked());
    QVERIFY(kelvora.waitForControl(QAccessible::CheckBox, QStringLiteral("Passcode")));
    // The settings, and the Advanced settings over them: two sheets, not four.
    QCOMPARE(window->presentedControllers().size(), 2);
}

bool LockInAppTest::typeAndWaitForTheCheck(const QString &passcode) {
    typePasscode(passcode);
    platform::Window *window = m_kelvora->window();
    // The right passcode takes the screen away.
    const QPointer<settings::PasscodeViewController> screen =
        qobject_cast<settings::PasscodeViewController *>(window ? window->lockingController()
                                                                : nullptr);
    return !screen ||
           RunningKelvora::waitFor([&screen] { return !screen || !screen->isCheckPending(); });
}

void LockInAppTest::lockStaysUntilThePasscodeCanBeChecked_data() {
    QTest::addColumn<KeychainState>("state");
    QTest::addColumn<QString>("reason");
    QTest::newRow("keyring locked at start")
        << KeychainState::KeyringLockedAtStart << KeyringLocked;
    QTest::newRow("keyring locks while the lock shows, prompt cancelled")
        << KeychainState::KeyringLocksWhileTheLockShows << KeyringLocked;
    QTest::newRow("no Secret Service at start, then one appears")
        << KeychainState::NoSecretServiceAtStart << NoKeyring;
    QTest::newRow("read error") << KeychainState::ReadError << KeyringUnreadable;
}

// A stored passcode that cannot be read keeps the lock up at launch: it says why in one line,
// checks no passcode (not even the right one), asks the keyring to unlock (a cancelled prompt
// unlocks nothing) or waits for the Secret Service, and once the keychain answers again the
// right passcode, and only it, opens the window. The last document is loaded only then: before,
// no editor anywhere holds its text. A real gnome-keyring, as users have it.
void LockInAppTest::lockStaysUntilThePasscodeCanBeChecked() {
    QFETCH(KeychainState, state);
    QFETCH(QString, reason);
    if (!PrivateKeyring::available())
        QSKIP("runs in a private keyring session (test_lock_in_app_keyring)");
    qunsetenv("KELVORA_KEYCHAIN");
    RunningKelvora &kelvora = *m_kelvora;
    PrivateKeyring keyring;
    const bool secretService = state != KeychainState::ReadError;
    QVERIFY(platform::Keychain::rememberBackend(secretService
                                                    ? platform::Keychain::Backend::SecretService
                                                    : platform::Keychain::Backend::PrivateFile));
    // The keyring outlives the test's sandbox: nothing of an earlier case is left in it.
    if (secretService) {
        QVERIFY(keyring.start());
        QVERIFY(PasscodeManager::sharedPasscodeManager().setPasscode(QString()));
    }
    // The user left Kelvora with a document open.
    QVERIFY(kelvora.launch());
    QVERIFY(kelvora.openFromDocumentBrowser(QStringLiteral("Hello.txt")));
    kelvora.terminate();
    QVERIFY(PasscodeManager::sharedPasscodeManager().setPasscode(Passcode));

    const QString keychainFile = platform::Keychain::privateFilePath();
    switch (state) {
    case KeychainState::KeyringLockedAtStart:
        QVERIFY(keyring.lock());
        break;
    case KeychainState::NoSecretServiceAtStart:
        QVERIFY(keyring.stop());
        break;
    case KeychainState::ReadError:
        QVERIFY(QFile::rename(keychainFile, keychainFile + QStringLiteral(".kept")));
        QVERIFY(QDir().mkpath(keychainFile));
        break;
    case KeychainState::KeyringLocksWhileTheLockShows:
        break;
    }

    QVERIFY(kelvora.launch());
    platform::Window *window = kelvora.window();
    QVERIFY(window && window->isLocked());
    QVERIFY(lockIsTopmost(window));
    QVERIFY(!anyDocumentLoaded());
    if (state == KeychainState::KeyringLocksWhileTheLockShows) {
        QVERIFY(kelvora.waitForControl(QAccessible::StaticText, EnterPasscode));
        QVERIFY(keyring.lock());
        // A wrong passcode, then the keyring's prompt, cancelled.
        QSignalSpy answered(&platform::KeychainAccess::shared(),
                            &platform::KeychainAccess::unlockAnswered);
        QVERIFY(typeAndWaitForTheCheck(QStringLiteral("0000")));
        QVERIFY(answered.wait(20000));
        QCOMPARE(answered.first().first().toBool(), false);
        QVERIFY(keyring.locked());
    }
    QVERIFY2(kelvora.waitForControl(QAccessible::AlertMessage, reason),
             qPrintable(kelvora.describe()));

    // The right passcode cannot be checked either: the lock stays, and says why.
    QVERIFY(typeAndWaitForTheCheck(Passcode));
    QVERIFY(lockIsTopmost(window));
    QVERIFY(kelvora.find(QAccessible::AlertMessage, reason));
    QVERIFY(!anyDocumentLoaded());
    QCOMPARE(PasscodeManager::sharedPasscodeManager().failedAttempts(), 0);

    // The keychain answers again, from elsewhere: unlocked from the desktop, started, put back.
    switch (state) {
    case KeychainState::KeyringLockedAtStart:
    case KeychainState::KeyringLocksWhileTheLockShows:
        QVERIFY(keyring.unlock());
        break;
    case KeychainState::NoSecretServiceAtStart:
        QVERIFY(keyring.start());
        break;
    case KeychainState::ReadError:
        QVERIFY(QDir(keychainFile).removeRecursively());
        QVERIFY(QFile::rename(keychainFile + QStringLiteral(".kept"), keychainFile));
        break;
    }
    QVERIFY(
        RunningKelvora::waitFor([&] { return !kelvora.find(QAccessible::AlertMessage, reason); },
                                3 * platform::KeychainAccess::RetryIntervalMs + 5000));
    QVERIFY(window->isLocked());
    QVERIFY(typeAndWaitForTheCheck(QStringLiteral("1111")));
    QVERIFY(kelvora.waitForControl(QAccessible::AlertMessage,
                                   QStringLiteral("Wrong passcode. Try again.")));
    QVERIFY(lockIsTopmost(window));
    QVERIFY(!anyDocumentLoaded());
    typePasscode(Passcode);
    QTRY_VERIFY(!window->isLocked());
    QTRY_VERIFY(anyDocumentLoaded());
}

// A keychain that cannot be read locks nothing that never had a passcode: the window opens as
// it always did.
void LockInAppTest::noPasscodeEverSetMeansNoLockWhateverTheKeyring() {
    if (!PrivateKeyring::available())
        QSKIP("runs in a private keyring session (test_lock_in_app_keyring)");
    qunsetenv("KELVORA_KEYCHAIN");
    RunningKelvora &kelvora = *m_kelvora;
    PrivateKeyring keyring;
    QVERIFY(startTheKeyringWithoutAPasscode(keyring));
    QVERIFY(kelvora.launch());
    QVERIFY(!kelvora.window()->isLocked());
    kelvora.terminate();
    QVERIFY(keyring.lock());
    QVERIFY(kelvora.launch());
    QVERIFY(!kelvora.window()->isLocked());
    QVERIFY(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Kelvora")));
    kelvora.terminate();
    QVERIFY(keyring.stop());
    QVERIFY(kelvora.launch());
    QVERIFY(!kelvora.window()->isLocked());
}

bool LockInAppTest::setPasscodeThroughTheSettings(bool biometric) {
    RunningKelvora &kelvora = *m_kelvora;
    if (!biometric) {
        QAccessibleInterface *passcodeSwitch = openAdvancedSettings();
        if (!passcodeSwitch || passcodeSwitch->state().checked || !kelvora.click(passcodeSwitch) ||
            !kelvora.waitForControl(QAccessible::StaticText, QStringLiteral("Enter a passcode")))
            return false;
        typePasscode(Passcode);
        if (!kelvora.waitForControl(QAccessible::StaticText,
                                    QStringLiteral("Re-enter your passcode")))
            return false;
        typePasscode(Passcode);
        return true;
    }
    if (!kelvora.click(kelvora.waitForControl(QAccessible::Button, QStringLiteral("Settings"))) ||
        !kelvora.click(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Advanced"))) ||
        !kelvora.click(
            kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Passcode & Touch ID"))) ||
        !kelvora.click(
            kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Set Passcode"))) ||
        !kelvora.waitForControl(QAccessible::StaticText, QStringLiteral("Enter a new passcode")))
        return false;
    kelvora.type(Passcode + QLatin1Char('\n'));
    if (!kelvora.waitForControl(QAccessible::StaticText,
                                QStringLiteral("Re-enter the new passcode")))
        return false;
    kelvora.type(Passcode + QLatin1Char('\n'));
    return true;
}

void LockInAppTest::newPasscodeWaitsForALockedKeyring_data() {
    QTest::addColumn<bool>("biometric");
    QTest::addColumn<QString>("confirmScreen");
    // How the screen says that the passcode waits: read out as it comes, or a line of its own.
    QTest::addColumn<QAccessible::Role>("waitingRole");
    QTest::newRow("the settings' own passcode screen")
        << false << QStringLiteral("Re-enter your passcode") << QAccessible::AlertMessage;
    QTest::newRow("the lock settings of the biometric road")
        << true << QStringLiteral("Re-enter the new passcode") << QAccessible::StaticText;
}

// A passcode set while the keyring is locked never holds the window on the keyring's prompt,
// which the user has not answered (the prompt is held open): the confirm screen says that the
// passcode waits for the keyring and takes no keys, nothing is claimed as set ("Passcode Not
// Set" is not said either), and nothing of it is written to disk outside the keyring. Once the
// keyring is unlocked from the desktop the passcode is stored, read back, and only then the
// screen goes back; the next launch asks for it.
void LockInAppTest::newPasscodeWaitsForALockedKeyring() {
    QFETCH(bool, biometric);
    QFETCH(QString, confirmScreen);
    QFETCH(QAccessible::Role, waitingRole);
    if (!PrivateKeyring::available())
        QSKIP("runs in a private keyring session (test_lock_in_app_keyring)");
    qunsetenv("KELVORA_KEYCHAIN");
    qputenv("KELVORA_BIOMETRICS", biometric ? "touchid" : "none");
    RunningKelvora &kelvora = *m_kelvora;
    PrivateKeyring keyring;
    QVERIFY(startTheKeyringWithoutAPasscode(keyring));
    PasscodeManager &manager = PasscodeManager::sharedPasscodeManager();
    QVERIFY(kelvora.launch());
    QVERIFY(!kelvora.window()->isLocked());
    QVERIFY(keyring.holdPrompts());
    QVERIFY(keyring.lock());
    const QString waiting = QStringLiteral("Your keyring is locked, so the passcode is not stored "
                                           "yet. Kelvora stores it as soon as the keyring is "
                                           "unlocked.");
    {
        // Typing on while a write waits for the prompt on this thread would never come back.
        const Watchdog watchdog(60000, "setting a passcode waited for the keyring's prompt");
        QVERIFY2(setPasscodeThroughTheSettings(biometric), qPrintable(kelvora.describe()));
        QVERIFY2(kelvora.waitForControl(waitingRole, waiting), qPrintable(kelvora.describe()));
        // Keys are not taken while it waits: no box fills, no field takes a character.
        kelvora.type(QStringLiteral("12"));
        finishTheTurn();
        const QList<QLineEdit *> fields = kelvora.window()->findChildren<QLineEdit *>();
        QVERIFY(std::none_of(fields.cbegin(), fields.cend(), [](const QLineEdit *field) {
            return field->isVisible() && !field->text().isEmpty();
        }));
    }
    QTRY_VERIFY_WITH_TIMEOUT(keyring.promptsHeld() > 0, 10000);
    QVERIFY(kelvora.find(QAccessible::StaticText, confirmScreen));
    QCOMPARE(kelvora.find(QAccessible::StaticText, QStringLiteral("Passcode Not Set")), nullptr);
    QVERIFY(!manager.holdsPasscode());
    // The keyring itself holds none (its keychain here answers what it keeps for it).
    platform::Keychain keyringItself(platform::Keychain::Backend::SecretService);
    QVERIFY(keyringItself.password(PasscodeManager::KeychainService, PasscodeManager::KeychainUser)
                .isNull());
    QVERIFY(!QFileInfo::exists(platform::Keychain::privateFilePath()));

    QVERIFY(keyring.unlock());
    QVERIFY2(RunningKelvora::waitFor(
                 [&] { return !kelvora.find(QAccessible::StaticText, confirmScreen); },
                 3 * platform::KeychainAccess::RetryIntervalMs + 5000),
             qPrintable(kelvora.describe()));
    QVERIFY(lock::PasscodeHash::verify(
        keyringItself.password(PasscodeManager::KeychainService, PasscodeManager::KeychainUser),
        Passcode));
    QCOMPARE(keyring.promptsHeld(), 1);
    if (!biometric) {
        QAccessibleInterface *passcodeSwitch =
            kelvora.waitForControl(QAccessible::CheckBox, QStringLiteral("Passcode"));
        QVERIFY2(passcodeSwitch && passcodeSwitch->state().checked, qPrintable(kelvora.describe()));
    }
    kelvora.terminate();

    QVERIFY(kelvora.launch());
    platform::Window *window = kelvora.window();
    QVERIFY(window->isLocked());
    QVERIFY(typeIntoTheLock(window, Passcode));
    QTRY_VERIFY(!window->isLocked());
}

void LockInAppTest::storedPasscodeLocksOnEveryRoad_data() {
    QTest::addColumn<QByteArray>("biometrics");
    QTest::addColumn<LockRoad>("road");
    // Where the passcode was stored: the settings' Passcode switch, or the lock component's item
    // of an earlier Kelvora.
    QTest::addColumn<bool>("earlierComponentItem");
    for (const QByteArray &biometrics :
         {QByteArray("none"), QByteArray("touchid"), QByteArray("faceid")}) {
        QTest::addRow("%s, launch", biometrics.constData())
            << biometrics << LockRoad::Launch << false;
        QTest::addRow("%s, new window", biometrics.constData())
            << biometrics << LockRoad::NewWindow << false;
        QTest::addRow("%s, background", biometrics.constData())
            << biometrics << LockRoad::Background << false;
    }
    QTest::newRow("none, launch, earlier component item")
        << QByteArray("none") << LockRoad::Launch << true;
    QTest::newRow("touchid, launch, earlier component item")
        << QByteArray("touchid") << LockRoad::Launch << true;
}

// One passcode locks every road, with biometrics or without: at launch, in a new window, and when
// the user comes back to a window left in the background. With biometrics the lock component's
// splash asks for it, without the application's own screen; either opens on the passcode that
// was stored, whichever road stored it.
void LockInAppTest::storedPasscodeLocksOnEveryRoad() {
    QFETCH(QByteArray, biometrics);
    QFETCH(LockRoad, road);
    QFETCH(bool, earlierComponentItem);
    qputenv("KELVORA_BIOMETRICS", biometrics);
    RunningKelvora &kelvora = *m_kelvora;
    const auto store = [&] {
        if (!earlierComponentItem)
            return PasscodeManager::sharedPasscodeManager().setPasscode(Passcode);
        return platform::Keychain::standard().setPassword(PasscodeManager::EarlierComponentService,
                                                          PasscodeManager::EarlierComponentAccount,
                                                          lock::PasscodeHash::hash(Passcode));
    };
    if (road == LockRoad::Launch)
        QVERIFY(store());
    QVERIFY(kelvora.launch());
    platform::Window *window = kelvora.window();
    if (road != LockRoad::Launch) {
        QVERIFY(!window->isLocked());
        QVERIFY(store());
    }
    if (road == LockRoad::NewWindow) {
        QVERIFY(kelvora.kelvora().application().connectScene(
            platform::WindowSceneSessionRoleApplication));
        QTRY_COMPARE(kelvora.windows().size(), 2);
        window = kelvora.windows().last();
        QVERIFY(QTest::qWaitForWindowActive(window));
    } else if (road == LockRoad::Background) {
        QVERIFY(leaveAndComeBack());
    }
    QVERIFY(lockIsTopmost(window));
    QCOMPARE(kelvora.find(QAccessible::ListItem, QStringLiteral("Kelvora"), window), nullptr);
    const bool splash =
        qobject_cast<lock::LockSplashViewController *>(window->lockingController()) != nullptr;
    QCOMPARE(splash, biometrics != "none");

    if (splash) {
        QVERIFY(kelvora.click(kelvora.waitForControl(
            QAccessible::Button, QStringLiteral("Enter Passcode"), 5000, window)));
        kelvora.type(QStringLiteral("1111\n"));
        QVERIFY(kelvora.waitForControl(QAccessible::AlertMessage, QStringLiteral("Wrong passcode"),
                                       5000, window));
        QVERIFY(window->isLocked());
        kelvora.type(Passcode + QLatin1Char('\n'));
    } else {
        typePasscode(Passcode);
    }
    QTRY_VERIFY(!window->isLocked());
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Kelvora"), 5000, window),
             qPrintable(kelvora.describe()));
    // One passcode, in the application's item.
    QVERIFY(PasscodeManager::sharedPasscodeManager().hasPasscode());
    QVERIFY(platform::Keychain::standard()
                .password(PasscodeManager::EarlierComponentService,
                          PasscodeManager::EarlierComponentAccount)
                .isNull());
}

void LockInAppTest::biometricLockSettingsWorkWithTheKeysAlone_data() {
    // The key that presses a row or turns the switch.
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::NoModifier);
    QTest::newRow("Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Space") << Qt::Key_Space << Qt::KeyboardModifiers(Qt::NoModifier);
}

// The lock settings where biometrics can be used, with the keys alone: the screen opens with the
// keyboard on its first row; the arrows move between the rows that take it (the switch not while
// there is no passcode); the key presses a row as a click does (an alert for a passcode that is
// not there, the screen that sets one) and turns the switch; a screen reader presses the rows and
// the switch's row too, once it can be turned; Back gives the keyboard to the row that opened
// the screen. The passcode so set locks the window left and come back to.
void LockInAppTest::biometricLockSettingsWorkWithTheKeysAlone() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    qputenv("KELVORA_BIOMETRICS", "touchid");
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(kelvora.launch());
    const QString opener = QStringLiteral("Passcode & Touch ID");
    const auto reading = [](QAccessible::Role role, const QString &name) {
        return QStringLiteral("%1 %2").arg(int(role)).arg(name);
    };
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Kelvora")),
             qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.pressWithKeys(QAccessible::Button, QStringLiteral("Settings")),
             qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.pressWithKeys(QAccessible::ListItem, QStringLiteral("Advanced")),
             qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, opener), qPrintable(kelvora.describe()));
    QVERIFY(kelvora.tabTo(QAccessible::ListItem, opener));
    kelvora.press(key, modifiers);

    const QString setRow = reading(QAccessible::ListItem, QStringLiteral("Set Passcode"));
    const QString deleteRow = reading(QAccessible::ListItem, QStringLiteral("Delete Passcode"));
    const QString useSwitch = reading(QAccessible::CheckBox, QStringLiteral("Use Touch ID"));
    QTRY_COMPARE(RunningKelvora::focusedReading(), setRow);
    QAccessibleInterface *switchRow =
        kelvora.find(QAccessible::ListItem, QStringLiteral("Use Touch ID"));
    QVERIFY2(switchRow, qPrintable(kelvora.describe()));
    const QString press = QAccessibleActionInterface::pressAction();
    for (const QString &row : {QStringLiteral("Set Passcode"), QStringLiteral("Delete Passcode")}) {
        QAccessibleInterface *item = kelvora.find(QAccessible::ListItem, row);
        QVERIFY(item && item->actionInterface());
        const QStringList actions = item->actionInterface()->actionNames();
        QVERIFY2(actions.value(0) == press &&
                     !actions.contains(QAccessibleActionInterface::toggleAction()),
                 qPrintable(actions.join(QLatin1Char(' '))));
    }
    // Without a passcode the switch cannot be turned: the keyboard does not stop there, and its
    // row offers nothing to press.
    QVERIFY(!switchRow->actionInterface() || switchRow->actionInterface()->actionNames().isEmpty());
    kelvora.press(Qt::Key_Down);
    QCOMPARE(RunningKelvora::focusedReading(), deleteRow);
    kelvora.press(Qt::Key_Down);
    QCOMPARE(RunningKelvora::focusedReading(), deleteRow);

    // Delete, with no passcode: the alert a click brings; once it is answered, the keyboard is
    // back on the row.
    kelvora.press(key, modifiers);
    QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
    QCOMPARE(platform::Alert::visibleAlerts().first()->alertTitle(), QStringLiteral("No passcode"));
    QTRY_COMPARE(RunningKelvora::focusedReading(),
                 reading(QAccessible::Button, QStringLiteral("OK")));
    kelvora.press(Qt::Key_Return);
    QTRY_VERIFY(platform::Alert::visibleAlerts().isEmpty());
    QTRY_COMPARE(RunningKelvora::focusedReading(), deleteRow);

    // Set: the lock's screen for a new passcode, the keyboard in its field.
    kelvora.press(Qt::Key_Up);
    QCOMPARE(RunningKelvora::focusedReading(), setRow);
    kelvora.press(key, modifiers);
    QTRY_VERIFY(qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    kelvora.type(Passcode + QLatin1Char('\n'));
    kelvora.type(Passcode + QLatin1Char('\n'));
    QVERIFY(lock::LockComponent::shared().isPasscodeSet());
    // The keyboard is back on the row at once, and Tab goes on from there.
    QCOMPARE(RunningKelvora::focusedReading(), setRow);
    kelvora.press(Qt::Key_Tab);
    QCOMPARE(RunningKelvora::focusedReading(), deleteRow);
    kelvora.press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(RunningKelvora::focusedReading(), setRow);

    // Now the switch takes the keyboard and turns with the key; its row is pressed as well.
    QVERIFY(!lock::LockComponent::useBiometrics());
    QCOMPARE(switchRow->actionInterface()->actionNames(), QStringList(press));
    kelvora.press(Qt::Key_Down);
    kelvora.press(Qt::Key_Down);
    QCOMPARE(RunningKelvora::focusedReading(), useSwitch);
    kelvora.press(Qt::Key_Down);
    QCOMPARE(RunningKelvora::focusedReading(), useSwitch);
    kelvora.press(key, modifiers);
    QTRY_VERIFY(lock::LockComponent::useBiometrics());
    QCOMPARE(RunningKelvora::focusedReading(), useSwitch);
    switchRow->actionInterface()->doAction(press);
    QTRY_VERIFY(!lock::LockComponent::useBiometrics());
    switchRow->actionInterface()->doAction(press);
    QTRY_VERIFY(lock::LockComponent::useBiometrics());
    kelvora.press(Qt::Key_Up);
    QCOMPARE(RunningKelvora::focusedReading(), deleteRow);

    QVERIFY2(kelvora.pressWithKeys(QAccessible::Button, QStringLiteral("Back")),
             qPrintable(kelvora.describe()));
    QTRY_COMPARE(RunningKelvora::focusedReading(), reading(QAccessible::ListItem, opener));

    // The passcode set here locks: the splash, with its biometrics button, asks for it.
    QVERIFY(leaveAndComeBack());
    platform::Window *window = kelvora.window();
    QVERIFY(lockIsTopmost(window));
    QVERIFY(qobject_cast<lock::LockSplashViewController *>(window->lockingController()));
    QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::Button,
                                                 QStringLiteral("Enter Passcode"), 5000, window)));
    kelvora.type(Passcode + QLatin1Char('\n'));
    QTRY_VERIFY(!window->isLocked());
}

// The lock component's passcode entry (the biometric road) keeps its attempt limit and waits
// after wrong passcodes as the application's own screen does, by the same rule and on the same
// count: wrong passcodes typed on either road count on both, and quitting undoes nothing. Typed
// during the wait, even the right passcode is not taken. Time is the test's clock.
void LockInAppTest::biometricRoadWaitsAfterWrongPasscodesAsTheOwnScreenDoes() {
    RunningKelvora &kelvora = *m_kelvora;
    qint64 now = 1700000000000;
    PasscodeManager::sharedPasscodeManager().setClockForTesting([&now] { return now; });
    qputenv("KELVORA_BIOMETRICS", "touchid");
    QVERIFY(launchLocked());
    platform::Window *window = kelvora.window();
    auto *splash = qobject_cast<lock::LockSplashViewController *>(window->lockingController());
    QVERIFY(splash);
    QVERIFY(kelvora.click(
        kelvora.waitForControl(QAccessible::Button, QStringLiteral("Enter Passcode"))));
    PasscodeManager &manager = PasscodeManager::sharedPasscodeManager();
    const int free = lock::PasscodeAttempts::FreeAttempts;
    for (int attempt = 1; attempt <= free; ++attempt) {
        kelvora.type(QStringLiteral("0000\n"));
        QTRY_COMPARE(manager.failedAttempts(), attempt);
    }
    const QString tenSeconds =
        QStringLiteral("Too many wrong passcodes. Try again in 10 second(s).");
    QVERIFY2(kelvora.waitForControl(QAccessible::StaticText, tenSeconds),
             qPrintable(kelvora.describe()));

    kelvora.type(Passcode + QLatin1Char('\n'));
    QVERIFY(window->isLocked());
    QCOMPARE(splash->passcodeField()->text(), QString());
    QCOMPARE(manager.failedAttempts(), free);

    // Once the wait is over one more wrong passcode waits twice as long, on either road.
    now += 10000;
    QVERIFY(kelvora.waitForControl(QAccessible::StaticText, QStringLiteral("Locked")));
    kelvora.type(QStringLiteral("1111\n"));
    const QString twentySeconds =
        QStringLiteral("Too many wrong passcodes. Try again in 20 second(s).");
    QVERIFY2(kelvora.waitForControl(QAccessible::StaticText, twentySeconds),
             qPrintable(kelvora.describe()));
    kelvora.terminate();
    qputenv("KELVORA_BIOMETRICS", "none");
    QVERIFY(kelvora.launch());
    window = kelvora.window();
    QVERIFY(qobject_cast<settings::PasscodeViewController *>(window->lockingController()));
    QVERIFY2(kelvora.waitForControl(QAccessible::StaticText, twentySeconds),
             qPrintable(kelvora.describe()));
    now += 20000;
    QVERIFY(kelvora.waitForControl(QAccessible::StaticText, EnterPasscode));
    typePasscode(Passcode);
    QTRY_VERIFY(!window->isLocked());
    QCOMPARE(manager.failedAttempts(), 0);
}

bool LockInAppTest::startTheKeyringWithoutAPasscode(PrivateKeyring &keyring) {
    return platform::Keychain::rememberBackend(platform::Keychain::Backend::SecretService) &&
           keyring.start() && PasscodeManager::sharedPasscodeManager().setPasscode(QString());
}

bool LockInAppTest::typeIntoTheLock(platform::Window *window, const QString &passcode) {
    RunningKelvora &kelvora = *m_kelvora;
    auto *splash = qobject_cast<lock::LockSplashViewController *>(window->lockingController());
    if (!splash)
        return typeAndWaitForTheCheck(passcode);
    if (!splash->isPasscodeEntryShown() &&
        !kelvora.click(kelvora.waitForControl(QAccessible::Button, QStringLiteral("Enter Passcode"),
                                              5000, window)))
        return false;
    kelvora.type(passcode + QLatin1Char('\n'));
    finishTheTurn();
    return true;
}

void LockInAppTest::lockStaysWhateverTheKeychainAnswers_data() {
    QTest::addColumn<KeychainAnswer>("answer");
    QTest::addColumn<bool>("biometric");
    QTest::addColumn<QString>("reason");
    for (const bool biometric : {false, true}) {
        const char *road = biometric ? "biometric road" : "passcode screen";
        QTest::addRow("another keyring answers, then its own comes back locked; %s", road)
            << KeychainAnswer::AnotherKeyring << biometric << NotInTheKeyring;
        QTest::addRow("one launch with the file backend forced; %s", road)
            << KeychainAnswer::FileBackendForced << biometric << NotInTheFile;
        QTest::addRow("keychain file with a stray byte before the launch; %s", road)
            << KeychainAnswer::StrayByteBeforeLaunch << biometric << FileDamaged;
        QTest::addRow("keychain file with a stray byte while the lock shows; %s", road)
            << KeychainAnswer::StrayByteWhileLocked << biometric << FileDamaged;
    }
}

// A passcode once stored stays required, whatever the keychain answers: a keyring that holds
// nothing of Kelvora's, the private file forced in place of the keyring, a keychain file that
// cannot be read. The lock stays up and says why in one line, takes no passcode (not even the
// right one, and counts none), and waits; nothing it reads makes a later launch take the passcode
// for gone. Once the passcode can be checked again, the right one, and only it, opens the window,
// and the count of wrong ones stands as it was. A real gnome-keyring, as users have it.
void LockInAppTest::lockStaysWhateverTheKeychainAnswers() {
    QFETCH(KeychainAnswer, answer);
    QFETCH(bool, biometric);
    QFETCH(QString, reason);
    if (!PrivateKeyring::available())
        QSKIP("runs in a private keyring session (test_lock_in_app_keyring)");
    qunsetenv("KELVORA_KEYCHAIN");
    qputenv("KELVORA_BIOMETRICS", biometric ? "touchid" : "none");
    RunningKelvora &kelvora = *m_kelvora;
    PrivateKeyring keyring;
    PrivateKeyring another;
    const QTemporaryDir anotherData;
    const bool inTheKeyring =
        answer == KeychainAnswer::AnotherKeyring || answer == KeychainAnswer::FileBackendForced;
    QVERIFY(platform::Keychain::rememberBackend(inTheKeyring
                                                    ? platform::Keychain::Backend::SecretService
                                                    : platform::Keychain::Backend::PrivateFile));
    PasscodeManager &manager = PasscodeManager::sharedPasscodeManager();
    if (inTheKeyring) {
        QVERIFY(keyring.start());
        // The keyring outlives the test's sandbox: nothing of an earlier case is left in it.
        QVERIFY(manager.setPasscode(QString()));
    }
    QVERIFY(manager.setPasscode(Passcode));
    const QString keychainFile = platform::Keychain::privateFilePath();
    const auto appendStrayByte = [&keychainFile] {
        QFile file(keychainFile);
        return file.open(QIODevice::Append) && file.write("x") == 1;
    };
    const auto mend = [&keychainFile] {
        QFile file(keychainFile);
        return file.resize(file.size() - 1);
    };

    switch (answer) {
    case KeychainAnswer::AnotherKeyring:
        QVERIFY(keyring.stop());
        QVERIFY(another.start(PrivateKeyring::LoginKeyring::Unlocked, anotherData.path()));
        break;
    case KeychainAnswer::FileBackendForced:
        qputenv("KELVORA_KEYCHAIN", "file");
        break;
    case KeychainAnswer::StrayByteBeforeLaunch:
        QVERIFY(appendStrayByte());
        break;
    case KeychainAnswer::StrayByteWhileLocked:
        break;
    }
    QVERIFY(kelvora.launch());
    platform::Window *window = kelvora.window();
    QVERIFY(window && lockIsTopmost(window));
    if (answer == KeychainAnswer::StrayByteWhileLocked) {
        // One wrong passcode is counted before the file is damaged.
        QVERIFY(typeIntoTheLock(window, QStringLiteral("0000")));
        QTRY_COMPARE(manager.failedAttempts(), 1);
        QVERIFY(appendStrayByte());
        QVERIFY(typeIntoTheLock(window, QStringLiteral("1111")));
    }
    QVERIFY2(kelvora.waitForControl(QAccessible::AlertMessage, reason, 5000, window),
             qPrintable(kelvora.describe()));

    // The right passcode cannot be checked: the lock stays, and says why.
    QVERIFY(typeIntoTheLock(window, Passcode));
    QVERIFY(lockIsTopmost(window));
    QVERIFY(kelvora.find(QAccessible::AlertMessage, reason, window));
    QVERIFY(!anyDocumentLoaded());

    // What the keychain answered was taken for nothing: the passcode can be checked as soon as
    // it can be read again, and not before.
    switch (answer) {
    case KeychainAnswer::AnotherKeyring:
        QVERIFY(another.stop());
        QVERIFY2(kelvora.waitForControl(QAccessible::AlertMessage, NoKeyring,
                                        3 * platform::KeychainAccess::RetryIntervalMs + 5000,
                                        window),
                 qPrintable(kelvora.describe()));
        // Its own keyring comes back locked, as after a login that did not unlock it, and shows
        // nothing of what it holds: the passcode is still not taken for gone.
        QVERIFY(keyring.start(PrivateKeyring::LoginKeyring::Locked));
        QVERIFY2(kelvora.waitForControl(QAccessible::AlertMessage, NotInTheKeyring,
                                        3 * platform::KeychainAccess::RetryIntervalMs + 5000,
                                        window),
                 qPrintable(kelvora.describe()));
        QVERIFY(typeIntoTheLock(window, Passcode));
        QVERIFY(lockIsTopmost(window));
        QVERIFY(keyring.unlock());
        break;
    case KeychainAnswer::FileBackendForced:
        kelvora.terminate();
        qunsetenv("KELVORA_KEYCHAIN");
        QVERIFY(kelvora.launch());
        window = kelvora.window();
        QVERIFY(window && lockIsTopmost(window));
        break;
    case KeychainAnswer::StrayByteBeforeLaunch:
    case KeychainAnswer::StrayByteWhileLocked:
        QVERIFY(mend());
        break;
    }
    QVERIFY2(RunningKelvora::waitFor(
                 [&] {
                     return !kelvora.find(QAccessible::AlertMessage, reason, window) &&
                            !kelvora.find(QAccessible::AlertMessage, NoKeyring, window);
                 },
                 3 * platform::KeychainAccess::RetryIntervalMs + 5000),
             qPrintable(kelvora.describe()));
    QCOMPARE(manager.failedAttempts(), answer == KeychainAnswer::StrayByteWhileLocked ? 1 : 0);
    QVERIFY(typeIntoTheLock(window, QStringLiteral("2222")));
    QVERIFY2(kelvora.waitForControl(QAccessible::AlertMessage,
                                    biometric ? QStringLiteral("Wrong passcode")
                                              : QStringLiteral("Wrong passcode. Try again."),
                                    5000, window),
             qPrintable(kelvora.describe()));
    QVERIFY(lockIsTopmost(window));
    QVERIFY(typeIntoTheLock(window, Passcode));
    QTRY_VERIFY(!window->isLocked());
    if (inTheKeyring) {
        // Left as the next case expects to find the keyring.
        QVERIFY(manager.setPasscode(QString()));
    }
}

// The road users take, with no test sandbox: Kelvora's folders are the desktop's. An earlier run
// left its settings and its passcode in the keyring, and no record of its keychain; at this launch
// no Secret Service is on the bus yet. Kelvora takes the keyring as the one that holds its
// secrets (a file would answer that nothing is stored) and the lock stays up, saying that the
// keyring is not running, until it comes and the passcode can be checked.
void LockInAppTest::lockOnTheUsersOwnRoadWaitsForTheKeyring() {
    if (!PrivateKeyring::available())
        QSKIP("runs in a private keyring session (test_lock_in_app_keyring)");
    qunsetenv("KELVORA_KEYCHAIN");
    RunningKelvora &kelvora = *m_kelvora;
    const QTemporaryDir home;
    const QList<QByteArray> variables{"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                      "KELVORA_HOME"};
    QList<QPair<QByteArray, QByteArray>> before;
    for (const QByteArray &name : variables)
        before.append({name, qgetenv(name.constData())});
    const auto restore = qScopeGuard([&before] {
        for (const auto &[name, value] : before)
            qputenv(name.constData(), value);
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/.cache")));
    qunsetenv("KELVORA_HOME");

    // What the earlier run left: its settings, and its passcode in the keyring.
    PrivateKeyring keyring;
    QVERIFY(keyring.start());
    platform::Keychain keyringItself(platform::Keychain::Backend::SecretService);
    QVERIFY(keyringItself.setPassword(PasscodeManager::KeychainService,
                                      PasscodeManager::KeychainUser,
                                      lock::PasscodeHash::hash(Passcode)));
    platform::UserDefaults earlierSettings(platform::UserDefaults::standardFilePath());
    earlierSettings.setBool(shell::PasscodeEnableDefaultsKey, true);
    QVERIFY(earlierSettings.synchronize());
    QVERIFY(platform::UserDefaults::standardFilePath().startsWith(home.path()));
    QVERIFY(!QFileInfo::exists(platform::Keychain::recordPath()));
    QVERIFY(keyring.stop());

    QVERIFY(kelvora.launch());
    platform::Window *window = kelvora.window();
    QVERIFY(window && lockIsTopmost(window));
    QCOMPARE(platform::Keychain::standard().backend(), platform::Keychain::Backend::SecretService);
    QVERIFY2(kelvora.waitForControl(QAccessible::AlertMessage, NoKeyring),
             qPrintable(kelvora.describe()));
    QVERIFY(typeAndWaitForTheCheck(Passcode));
    QVERIFY(lockIsTopmost(window));
    QVERIFY(!QFileInfo::exists(platform::Keychain::privateFilePath()));

    QVERIFY(keyring.start());
    QVERIFY(
        RunningKelvora::waitFor([&] { return !kelvora.find(QAccessible::AlertMessage, NoKeyring); },
                                3 * platform::KeychainAccess::RetryIntervalMs + 5000));
    QVERIFY(typeAndWaitForTheCheck(QStringLiteral("1111")));
    QVERIFY(kelvora.waitForControl(QAccessible::AlertMessage,
                                   QStringLiteral("Wrong passcode. Try again.")));
    typePasscode(Passcode);
    QTRY_VERIFY(!window->isLocked());
    kelvora.terminate();
    QVERIFY(keyringItself.deletePassword(PasscodeManager::KeychainService,
                                         PasscodeManager::KeychainUser));
}

void LockInAppTest::passcodeTheKeychainForgetsIsNotSetOnEitherRoad_data() {
    QTest::addColumn<bool>("biometric");
    QTest::addColumn<QString>("notKept");
    QTest::newRow("the settings' Passcode switch") << false << QStringLiteral("Passcode Not Set");
    QTest::newRow("the lock settings of the biometric road")
        << true
        << QStringLiteral("The passcode could not be stored: The keychain did not keep the "
                          "passcode.");
}

// A keychain that takes the passcode's write and keeps nothing: each road reads the passcode back,
// says that it was not kept, and claims nothing; the window left and come back to is not locked.
void LockInAppTest::passcodeTheKeychainForgetsIsNotSetOnEitherRoad() {
    QFETCH(bool, biometric);
    QFETCH(QString, notKept);
    qputenv("KELVORA_BIOMETRICS", biometric ? "touchid" : "none");
    RunningKelvora &kelvora = *m_kelvora;
    ForgetfulKeychain forgetful;
    PasscodeManager &manager = PasscodeManager::sharedPasscodeManager();
    manager.setKeychainForTesting(&forgetful);
    lock::LockComponent::shared().setKeychainForTesting(&forgetful);
    const auto restore = qScopeGuard([&manager] {
        manager.setKeychainForTesting(nullptr);
        lock::LockComponent::shared().setKeychainForTesting(nullptr);
    });
    QVERIFY(kelvora.launch());
    QVERIFY2(setPasscodeThroughTheSettings(biometric), qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.waitForControl(QAccessible::StaticText, notKept),
             qPrintable(kelvora.describe()));
    QVERIFY(!manager.hasPasscode());
    QVERIFY(!lock::LockComponent::shared().isPasscodeSet());
    QVERIFY(!platform::UserDefaults::standard().boolForKey(shell::PasscodeEnableDefaultsKey));
    platform::Window *window = kelvora.window();
    window->showMinimized();
    window->showNormal();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(!window->isLocked());
}

// Quitting while a new passcode waits for a locked keyring does not wait in silence for the
// keyring's prompt: the window says once what is not stored yet, with a way to unlock the keyring
// and one to quit anyway; Cancel keeps Kelvora running. Quit Anyway ends at once, stores the
// passcode nowhere, and the next start is not locked: the passcode is set again.
void LockInAppTest::quittingWithAPasscodeNotStoredYetSaysSo() {
    if (!PrivateKeyring::available())
        QSKIP("runs in a private keyring session (test_lock_in_app_keyring)");
    qunsetenv("KELVORA_KEYCHAIN");
    RunningKelvora &kelvora = *m_kelvora;
    PrivateKeyring keyring;
    QVERIFY(startTheKeyringWithoutAPasscode(keyring));
    QVERIFY(kelvora.launch());
    QVERIFY(keyring.holdPrompts());
    QVERIFY(keyring.lock());
    QVERIFY2(setPasscodeThroughTheSettings(false), qPrintable(kelvora.describe()));
    QVERIFY(kelvora.waitForControl(
        QAccessible::AlertMessage,
        QStringLiteral("Your keyring is locked, so the passcode is not stored yet. Kelvora stores "
                       "it as soon as the keyring is unlocked.")));

    // Asked twice, said once; Cancel keeps Kelvora running, the passcode still waiting.
    kelvora.press(Qt::Key_Q, Qt::ControlModifier);
    kelvora.press(Qt::Key_Q, Qt::ControlModifier);
    QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
    platform::Alert *alert = platform::Alert::visibleAlerts().first();
    QCOMPARE(alert->alertTitle(), QStringLiteral("Not Stored Yet"));
    QVERIFY2(alert->message().startsWith(
                 QStringLiteral("Your keyring is locked, so Kelvora has not stored the passcode "
                                "yet.")),
             qPrintable(alert->message()));
    QCOMPARE(alert->actionTitles(),
             QStringList({QStringLiteral("Unlock Keyring"), QStringLiteral("Quit Anyway"),
                          QStringLiteral("Cancel")}));
    kelvora.press(Qt::Key_Escape);
    QTRY_VERIFY(platform::Alert::visibleAlerts().isEmpty());
    QVERIFY(platform::Keychain::standard().hasPendingWrites());

    kelvora.press(Qt::Key_Q, Qt::ControlModifier);
    QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
    QVERIFY(platform::Alert::visibleAlerts().first()->pressButton(QStringLiteral("Quit Anyway")));
    QElapsedTimer quitting;
    quitting.start();
    kelvora.terminate();
    QVERIFY2(quitting.elapsed() < 2000, qPrintable(QString::number(quitting.elapsed())));
    // Stored nowhere: not in the keyring, not in a file.
    QVERIFY(keyring.unlock());
    platform::Keychain keyringItself(platform::Keychain::Backend::SecretService);
    const QString kept =
        keyringItself.password(PasscodeManager::KeychainService, PasscodeManager::KeychainUser);
    QVERIFY2(kept.isEmpty(), qPrintable(kept));
    QVERIFY(!QFileInfo::exists(platform::Keychain::privateFilePath()));

    QVERIFY(kelvora.launch());
    QVERIFY(!kelvora.window()->isLocked());
    QAccessibleInterface *passcodeSwitch = openAdvancedSettings();
    QVERIFY2(passcodeSwitch, qPrintable(kelvora.describe()));
    QVERIFY(!passcodeSwitch->state().checked);
}

// A window's title (its X properties and the name a screen reader gives its frame) names the
// document it shows, else the folder, and nothing while the document browser shows, with a
// document open behind it or not; a second window is named by what it shows; while locked every
// window is "Kelvora" alone, and named again once unlocked.
void LockInAppTest::windowTitlesNameOnlyWhatTheWindowShows() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(kelvora.launch());
    platform::Window *window = kelvora.window();
    const auto frameName = [](platform::Window *shown) {
        return QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Name);
    };
    const QString hello = QStringLiteral("Hello.txt \u2014 Kelvora");
    // A first launch opens the sample behind the document browser, which shows.
    QTRY_VERIFY(platform::FirstFrame::shown());
    finishTheTurn();
    QCOMPARE(window->windowTitle(), QStringLiteral("Kelvora"));
    QCOMPARE(frameName(window), QStringLiteral("Kelvora"));

    QVERIFY(kelvora.openFromDocumentBrowser(QStringLiteral("Hello.txt")));
    QTRY_COMPARE(window->windowTitle(), hello);
    QCOMPARE(frameName(window), hello);
    QVERIFY2(kelvora.click(
                 kelvora.waitForControl(QAccessible::Button, QStringLiteral("Close Document"))),
             qPrintable(kelvora.describe()));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Kelvora"));
    QVERIFY(kelvora.openFromDocumentBrowser(QStringLiteral("Tips & Tricks.txt")));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Tips & Tricks.txt \u2014 Kelvora"));

    // A second window shows the document browser: named by it, not by the first one's document.
    QVERIFY(
        kelvora.kelvora().application().connectScene(platform::WindowSceneSessionRoleApplication));
    QTRY_COMPARE(kelvora.windows().size(), 2);
    platform::Window *second = kelvora.windows().last();
    QVERIFY(QTest::qWaitForWindowActive(second));
    finishTheTurn();
    QCOMPARE(second->windowTitle(), QStringLiteral("Kelvora"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Tips & Tricks.txt \u2014 Kelvora"));

    // Locked: nothing named, at once; unlocked, named again.
    QVERIFY(PasscodeManager::sharedPasscodeManager().setPasscode(Passcode));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    window->showMinimized();
    QTRY_VERIFY(window->isLocked());
    QCOMPARE(window->windowTitle(), QStringLiteral("Kelvora"));
    window->showNormal();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(window->isLocked());
    finishTheTurn();
    QCOMPARE(window->windowTitle(), QStringLiteral("Kelvora"));
    QCOMPARE(frameName(window), QStringLiteral("Kelvora"));
    typePasscode(Passcode);
    QTRY_VERIFY(!window->isLocked());
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Tips & Tricks.txt \u2014 Kelvora"));
    QCOMPARE(frameName(window), QStringLiteral("Tips & Tricks.txt \u2014 Kelvora"));
}

void LockInAppTest::settingAPasscodeWorksFromTheKeyboard_data() {
    QTest::addColumn<bool>("biometric");
    QTest::addColumn<QString>("firstPrompt");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<bool>("escapeFromCancel");
    for (const bool fromCancel : {false, true}) {
        const char *from = fromCancel ? "Escape on Cancel" : "Escape in the field";
        QTest::addRow("the settings' own passcode screen, %s", from)
            << false << QStringLiteral("Enter a passcode") << QStringLiteral("Passcode")
            << fromCancel;
        QTest::addRow("the lock settings of the biometric road, %s", from)
            << true << QStringLiteral("Enter a new passcode") << QStringLiteral("New Passcode")
            << fromCancel;
    }
}

// Setting a passcode is a dialog of the settings: from its field Tab reaches Cancel and the
// settings' Back, and Escape cancels it, storing nothing.
void LockInAppTest::settingAPasscodeWorksFromTheKeyboard() {
    QFETCH(bool, biometric);
    QFETCH(QString, firstPrompt);
    QFETCH(QString, fieldName);
    QFETCH(bool, escapeFromCancel);
    qputenv("KELVORA_BIOMETRICS", biometric ? "touchid" : "none");
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(kelvora.launch());
    QVERIFY2(kelvora.pressWithKeys(QAccessible::Button, QStringLiteral("Settings")),
             qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.pressWithKeys(QAccessible::ListItem, QStringLiteral("Advanced")),
             qPrintable(kelvora.describe()));
    if (biometric) {
        QVERIFY2(
            kelvora.pressWithKeys(QAccessible::ListItem, QStringLiteral("Passcode & Touch ID")),
            qPrintable(kelvora.describe()));
        QVERIFY2(kelvora.pressWithKeys(QAccessible::ListItem, QStringLiteral("Set Passcode")),
                 qPrintable(kelvora.describe()));
    } else {
        QVERIFY2(kelvora.pressWithKeys(QAccessible::CheckBox, QStringLiteral("Passcode")),
                 qPrintable(kelvora.describe()));
    }
    QVERIFY2(kelvora.waitForControl(QAccessible::StaticText, firstPrompt),
             qPrintable(kelvora.describe()));
    QWidget *field = RunningKelvora::focusWidget();
    QVERIFY(qobject_cast<QLineEdit *>(field));

    QStringList reached;
    for (int press = 0; press < 6; ++press) {
        kelvora.press(Qt::Key_Tab);
        reached << RunningKelvora::focusedReading();
    }
    const auto button = [](const QString &name) {
        return QStringLiteral("%1 %2").arg(int(QAccessible::Button)).arg(name);
    };
    QVERIFY2(reached.contains(button(QStringLiteral("Cancel"))), qPrintable(reached.join('|')));
    if (!biometric)
        QVERIFY2(reached.contains(button(QStringLiteral("Back"))), qPrintable(reached.join('|')));
    // Back in the field, a character typed, then Escape there or on Cancel: the screen goes,
    // nothing is stored.
    QVERIFY(kelvora.tabTo(QAccessible::EditableText, fieldName));
    QCOMPARE(RunningKelvora::focusWidget(), field);
    kelvora.type(QStringLiteral("1"));
    if (escapeFromCancel)
        QVERIFY(kelvora.tabTo(QAccessible::Button, QStringLiteral("Cancel")));
    kelvora.press(Qt::Key_Escape);
    QVERIFY2(RunningKelvora::waitFor(
                 [&] { return !kelvora.find(QAccessible::StaticText, firstPrompt); }),
             qPrintable(kelvora.describe()));
    QVERIFY(!PasscodeManager::sharedPasscodeManager().hasPasscode());
}

QTEST_MAIN(LockInAppTest)
#include "tst_lockinapp.moc"
