#include "components/lock/LockComponent.h"
#include "components/lock/PasscodeAttempts.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "platform/ui/controls/Switch.h"
#include "settings/lock/PasscodeManager.h"
#include "settings/lock/PasscodeViewController.h"
#include "settings/lock/SampleLockSplashViewController.h"
#include "settings/lock/TouchIDViewController.h"
#include "shell/ApplicationController.h"
#include "shell/SceneController.h"
#include "shell/ShellKeys.h"
#include "shell/ShellServices.h"
#include "shell/views/ViewSettings.h"

#include "ScreenPixels.h"
#include "TestSandbox.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <memory>

using settings::PasscodeManager;
using settings::PasscodeViewController;

namespace {

struct Stage {
    platform::ViewController rootController;
    platform::Window window;
    platform::ViewController *root = &rootController;
    // Where pushPasscodeScreen() pushed: the navigation controller and the screen below.
    platform::NavigationController *navigation = nullptr;
    platform::ViewController *below = nullptr;
    Stage() {
        window.resize(900, 700);
        window.setRootViewController(root);
        window.show();
    }
    ~Stage() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The lock: a passcode screen asking for the passcode, presented over the root.
    PasscodeViewController *presentLock() {
        auto *screen = new PasscodeViewController();
        screen->setViewState(PasscodeViewController::EnterState);
        root->presentViewController(screen, false);
        return screen;
    }
    // A passcode screen in state, pushed as the settings push it: onto a navigation controller
    // presented over the root.
    PasscodeViewController *pushPasscodeScreen(PasscodeViewController::ViewState state,
                                               bool animated = false) {
        below = new platform::ViewController();
        navigation = new platform::NavigationController(below);
        root->presentViewController(navigation, false);
        auto *screen = new PasscodeViewController();
        screen->setViewState(state);
        navigation->pushViewController(screen, animated);
        return screen;
    }
};

QStringList boxes(PasscodeViewController *screen) {
    QStringList texts;
    for (int i = 0; i < PasscodeViewController::PasscodeLength; ++i)
        texts.append(screen->passcodeTextField(i)->text());
    return texts;
}

QStringList stars(int filled) {
    QStringList texts;
    for (int i = 0; i < PasscodeViewController::PasscodeLength; ++i)
        texts.append(i < filled ? QStringLiteral("*") : QString());
    return texts;
}

void type(PasscodeViewController *screen, const QString &text) {
    QTest::keyClicks(screen->hiddenTextField(), text);
}

// Types four characters and waits until they have been checked (the screen may be gone then).
void typeFour(PasscodeViewController *screen, const QString &text) {
    const QPointer<PasscodeViewController> typedInto(screen);
    type(screen, text);
    QTRY_VERIFY(!typedInto || !typedInto->isCheckPending());
}

QList<platform::Alert *> alertsTitled(const QString &title) {
    QList<platform::Alert *> found;
    for (platform::Alert *alert : platform::Alert::visibleAlerts()) {
        if (alert->alertTitle() == title)
            found.append(alert);
    }
    return found;
}

QImage saveScreenshot(QWidget *window, const QString &name) {
    const QString folder =
        QDir(qEnvironmentVariable("KELVORA_BUILD_DIR", QDir::tempPath())).filePath("screenshots");
    QDir().mkpath(folder);
    const QImage shot = window->grab().toImage();
    shot.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    return shot;
}

} // namespace

class LockScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void passcodeIsKeptAsAHash();
    void clearingWritesOnlyWhenSomethingIsStored();
    void fourCharactersAreCheckedAfterAPause_data();
    void fourCharactersAreCheckedAfterAPause();
    void deletingClearsBoxes_data();
    void deletingClearsBoxes();
    void newPasscodeIsConfirmedBeforeItIsStored();
    void cancelClosesThePresentation();
    void passcodeTheKeychainDoesNotKeepIsNotSet();
    void passcodeTheKeychainLosesIsNotClaimed();
    void checkRunsItsActionOnlyForTheStoredPasscode();
    void attemptDelays_data();
    void attemptDelays();
    void wrongPasscodesWaitLongerAndLongerAcrossRuns();
    void screenshots();
    void touchIDRowsFollowThePasscode();
    void touchIDRefusalsAreAlerts();
    void touchIDLabelFollowsTheDevice();
    void splashShowsBiometricsOnlyWhenSwitchedOn();
    void splashAlertsWhenAttemptsAreUsedUp();
    void windowSceneAsksForThePasscode();

private:
    void shotOfThePasscodeScreen();
    void shotOfTheTouchIDScreen();

    std::unique_ptr<TestSandbox> m_sandbox;
};

void LockScreensTest::init() {
    m_sandbox = std::make_unique<TestSandbox>();
    qputenv("KELVORA_DEVICE", "pad");
    qputenv("KELVORA_BIOMETRICS", "none");
    qunsetenv("KELVORA_NOTCH");
    lock::LockConfiguration config;
    config.keychainService = QStringLiteral("testService");
    config.keychainAccount = QStringLiteral("testAccount");
    config.reason = QStringLiteral("Please authenticate to proceed.");
    config.passcodeAttemptLimit = 2;
    config.makeSplashViewController = []() -> lock::LockSplashViewController * {
        return new settings::SampleLockSplashViewController();
    };
    lock::LockComponent::shared().configure(config);
    lock::LockComponent::shared().deletePasscode();
    PasscodeManager::sharedPasscodeManager().hasPasscode();
}

void LockScreensTest::cleanup() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PasscodeManager::sharedPasscodeManager().setClockForTesting({});
    lock::LockComponent::shared().configure({});
    m_sandbox.reset();
}

void LockScreensTest::passcodeIsKeptAsAHash() {
    PasscodeManager &manager = PasscodeManager::sharedPasscodeManager();
    QVERIFY(!manager.hasPasscode());
    manager.setPasscode(QStringLiteral("ab12"));
    QVERIFY(manager.holdsPasscode());
    const QString stored = platform::Keychain::standard().password(PasscodeManager::KeychainService,
                                                                   PasscodeManager::KeychainUser);
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains(QStringLiteral("ab12")));
    QVERIFY(manager.hasPasscode());
    QVERIFY(manager.verifyPasscode(QStringLiteral("ab12")));
    QVERIFY(!manager.verifyPasscode(QStringLiteral("AB12")));
    manager.setPasscode(QString());
    QVERIFY(!manager.holdsPasscode());
    QVERIFY(!manager.hasPasscode());
    QVERIFY(!manager.verifyPasscode(QString()));
}

void LockScreensTest::clearingWritesOnlyWhenSomethingIsStored() {
    PasscodeManager &manager = PasscodeManager::sharedPasscodeManager();
    platform::Keychain &keychain = platform::Keychain::standard();
    manager.setPasscode(QString());
    QVERIFY(keychain.password(PasscodeManager::KeychainService, PasscodeManager::KeychainUser)
                .isNull());
    // A passcode stored by an earlier run is cleared even though this run never read it.
    manager.setPasscode(QStringLiteral("9876"));
    const QString earlier =
        keychain.password(PasscodeManager::KeychainService, PasscodeManager::KeychainUser);
    manager.setPasscode(QString());
    keychain.setPassword(PasscodeManager::KeychainService, PasscodeManager::KeychainUser, earlier);
    QVERIFY(!manager.holdsPasscode());
    manager.setPasscode(QString());
    QVERIFY(keychain.password(PasscodeManager::KeychainService, PasscodeManager::KeychainUser)
                .isEmpty());
    QVERIFY(!manager.hasPasscode());
}

void LockScreensTest::fourCharactersAreCheckedAfterAPause_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("unlocks");
    QTest::newRow("match") << "x7Z!" << true;
    QTest::newRow("other case") << "X7Z!" << false;
    QTest::newRow("other character") << "x7Z?" << false;
}

void LockScreensTest::fourCharactersAreCheckedAfterAPause() {
    QFETCH(QString, typed);
    QFETCH(bool, unlocks);
    PasscodeManager::sharedPasscodeManager().setPasscode(QStringLiteral("x7Z!"));
    QVERIFY(PasscodeManager::sharedPasscodeManager().hasPasscode());
    Stage stage;
    QPointer<PasscodeViewController> screen = stage.presentLock();
    QCOMPARE(screen->descriptionLabel()->text(), QStringLiteral("Please enter your passcode"));
    QVERIFY(!screen->cancelButton()->isVisibleTo(screen->view()));

    type(screen, typed.left(3));
    QCOMPARE(boxes(screen), stars(3));
    type(screen, typed.mid(3));
    // Four stars at once; the check comes after the pause.
    QCOMPARE(boxes(screen), stars(4));
    QCOMPARE(stage.root->presentedViewController(), screen.data());
    // Nothing more is taken while the check is pending.
    type(screen, QStringLiteral("q"));
    QTest::qWait(PasscodeViewController::FourthInputDelay + 150);
    if (unlocks) {
        QVERIFY(!stage.root->presentedViewController());
        return;
    }
    QCOMPARE(stage.root->presentedViewController(), screen.data());
    QCOMPARE(boxes(screen), stars(0));
    QCOMPARE(qobject_cast<QLineEdit *>(screen->hiddenTextField())->text(), QString());
}

void LockScreensTest::deletingClearsBoxes_data() {
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("remaining");
    QTest::addColumn<int>("afterEmptyChange");
    QTest::newRow("one") << 1 << 0 << 0;
    QTest::newRow("two") << 2 << 1 << 0;
    QTest::newRow("three") << 3 << 2 << 1;
}

void LockScreensTest::deletingClearsBoxes() {
    QFETCH(int, typed);
    QFETCH(int, remaining);
    QFETCH(int, afterEmptyChange);
    PasscodeViewController screen;
    screen.setViewState(PasscodeViewController::EnterState);
    type(&screen, QStringLiteral("abc").left(typed));
    QTest::keyClick(screen.hiddenTextField(), Qt::Key_Backspace);
    QCOMPARE(boxes(&screen), stars(remaining));
    QCOMPARE(screen.typedLength(), remaining);
    // What was typed is the screen's alone: the field a screen reader reads stays empty.
    QCOMPARE(qobject_cast<QLineEdit *>(screen.hiddenTextField())->text(), QString());
    // Below four characters a change of nothing is taken as a deletion: one box fewer.
    QVERIFY(screen.shouldChangeCharacters(0, 0, QString()));
    QCOMPARE(boxes(&screen), stars(afterEmptyChange));
}

void LockScreensTest::newPasscodeIsConfirmedBeforeItIsStored() {
    Stage stage;
    QPointer<PasscodeViewController> screen =
        stage.pushPasscodeScreen(PasscodeViewController::SetState, true);
    QCOMPARE(screen->title(), QStringLiteral("Set Passcode"));
    QCOMPARE(screen->descriptionLabel()->text(), QStringLiteral("Enter a passcode"));
    QVERIFY(screen->cancelButton()->isVisibleTo(screen->view()));

    typeFour(screen, QStringLiteral("1357"));
    QCOMPARE(screen->viewState(), int(PasscodeViewController::ConfirmState));
    QCOMPARE(screen->descriptionLabel()->text(), QStringLiteral("Re-enter your passcode"));
    QCOMPARE(boxes(screen), stars(0));

    typeFour(screen, QStringLiteral("1358"));
    QCOMPARE(screen->viewState(), int(PasscodeViewController::SetState));
    QVERIFY(screen->descriptionLabel2()->isVisibleTo(screen->view()));
    QVERIFY(!PasscodeManager::sharedPasscodeManager().hasPasscode());

    typeFour(screen, QStringLiteral("2468"));
    QVERIFY(!screen->descriptionLabel2()->isVisibleTo(screen->view()));
    typeFour(screen, QStringLiteral("2468"));
    QCOMPARE(stage.navigation->topViewController(), stage.below);
    QVERIFY(PasscodeManager::sharedPasscodeManager().hasPasscode());
    QVERIFY(PasscodeManager::sharedPasscodeManager().verifyPasscode(QStringLiteral("2468")));
}

void LockScreensTest::cancelClosesThePresentation() {
    Stage stage;
    PasscodeViewController *screen = stage.pushPasscodeScreen(PasscodeViewController::SetState);
    type(screen, QStringLiteral("12"));
    QTest::mouseClick(screen->cancelButton(), Qt::LeftButton);
    QVERIFY(!stage.root->presentedViewController());
    QVERIFY(!PasscodeManager::sharedPasscodeManager().hasPasscode());
}

void LockScreensTest::passcodeTheKeychainDoesNotKeepIsNotSet() {
    // The keychain fails: where its file should be there is a folder.
    QVERIFY(QDir().mkpath(platform::Keychain::privateFilePath()));
    platform::UserDefaults::standard().setBool(shell::PasscodeEnableDefaultsKey, true);
    Stage stage;
    QPointer<PasscodeViewController> screen =
        stage.pushPasscodeScreen(PasscodeViewController::SetState);
    typeFour(screen, QStringLiteral("1357"));
    typeFour(screen, QStringLiteral("1357"));

    const QList<platform::Alert *> alerts = alertsTitled(QStringLiteral("Passcode Not Set"));
    QCOMPARE(alerts.size(), 1);
    QVERIFY2(alerts.first()->message().contains(QStringLiteral("not a regular file")),
             qPrintable(alerts.first()->message()));
    QCOMPARE(stage.navigation->topViewController(), stage.below);
    QVERIFY(!platform::UserDefaults::standard().boolForKey(shell::PasscodeEnableDefaultsKey));
    QVERIFY(!PasscodeManager::sharedPasscodeManager().holdsPasscode());
    QVERIFY(!PasscodeManager::sharedPasscodeManager().hasPasscode());
    QVERIFY(alerts.first()->pressButton(QStringLiteral("OK")));
}

namespace {

// A keychain that takes every write and keeps none of it, as one that answers without storing.
class ForgetfulKeychain : public platform::Keychain {
public:
    ForgetfulKeychain()
        : platform::Keychain(Backend::PrivateFile) {}
    bool setPassword(const QString &, const QString &, const QString &,
                     platform::Error * = nullptr) override {
        return true;
    }
};

} // namespace

// The passcode is read back once stored: a keychain that said yes and kept nothing leaves no one
// believing that a lock is set.
void LockScreensTest::passcodeTheKeychainLosesIsNotClaimed() {
    ForgetfulKeychain forgetful;
    PasscodeManager &manager = PasscodeManager::sharedPasscodeManager();
    manager.setKeychainForTesting(&forgetful);
    const auto restore = qScopeGuard([&manager] { manager.setKeychainForTesting(nullptr); });
    platform::UserDefaults::standard().setBool(shell::PasscodeEnableDefaultsKey, true);
    Stage stage;
    QPointer<PasscodeViewController> screen =
        stage.pushPasscodeScreen(PasscodeViewController::SetState);
    typeFour(screen, QStringLiteral("1357"));
    typeFour(screen, QStringLiteral("1357"));

    const QList<platform::Alert *> alerts = alertsTitled(QStringLiteral("Passcode Not Set"));
    QCOMPARE(alerts.size(), 1);
    QVERIFY2(alerts.first()->message().contains(QStringLiteral("did not keep")),
             qPrintable(alerts.first()->message()));
    QVERIFY(!platform::UserDefaults::standard().boolForKey(shell::PasscodeEnableDefaultsKey));
    QVERIFY(!manager.holdsPasscode());
    QVERIFY(!manager.hasPasscode());
    QVERIFY(alerts.first()->pressButton(QStringLiteral("OK")));
}

void LockScreensTest::checkRunsItsActionOnlyForTheStoredPasscode() {
    QVERIFY(PasscodeManager::sharedPasscodeManager().setPasscode(QStringLiteral("4321")));
    Stage stage;
    int checked = 0;
    QPointer<PasscodeViewController> screen =
        stage.pushPasscodeScreen(PasscodeViewController::CheckState);
    screen->setOnPasscodeChecked([&checked]() { ++checked; });
    platform::NavigationController *navigation = stage.navigation;
    platform::ViewController *below = stage.below;
    QCOMPARE(screen->descriptionLabel()->text(), QStringLiteral("Please enter your passcode"));
    QVERIFY(screen->cancelButton()->isVisibleTo(screen->view()));

    typeFour(screen, QStringLiteral("1234"));
    QCOMPARE(checked, 0);
    QCOMPARE(navigation->topViewController(), screen.data());
    QCOMPARE(PasscodeManager::sharedPasscodeManager().failedAttempts(), 1);
    typeFour(screen, QStringLiteral("4321"));
    QCOMPARE(checked, 1);
    QCOMPARE(navigation->topViewController(), below);
    QCOMPARE(PasscodeManager::sharedPasscodeManager().failedAttempts(), 0);
    // Cancel only goes back, running nothing.
    screen = new PasscodeViewController();
    screen->setViewState(PasscodeViewController::CheckState);
    screen->setOnPasscodeChecked([&checked]() { ++checked; });
    navigation->pushViewController(screen, false);
    QTest::mouseClick(screen->cancelButton(), Qt::LeftButton);
    QCOMPARE(navigation->topViewController(), below);
    QCOMPARE(stage.root->presentedViewController(), navigation);
    QCOMPARE(checked, 1);
}

void LockScreensTest::attemptDelays_data() {
    QTest::addColumn<int>("failures");
    QTest::addColumn<qint64>("sinceLastMs");
    QTest::addColumn<qint64>("waitMs");
    QTest::newRow("none") << 0 << qint64(0) << qint64(0);
    QTest::newRow("four") << 4 << qint64(0) << qint64(0);
    QTest::newRow("five") << 5 << qint64(0) << qint64(10000);
    QTest::newRow("five, later") << 5 << qint64(4000) << qint64(6000);
    QTest::newRow("five, over") << 5 << qint64(10000) << qint64(0);
    QTest::newRow("six") << 6 << qint64(0) << qint64(20000);
    QTest::newRow("eight") << 8 << qint64(0) << qint64(80000);
    QTest::newRow("longest") << 10 << qint64(0) << qint64(300000);
    QTest::newRow("never longer") << 1000 << qint64(0) << qint64(300000);
    QTest::newRow("never for good") << 1000 << qint64(300000) << qint64(0);
    QTest::newRow("clock set back") << 6 << qint64(-3600000) << qint64(20000);
}

void LockScreensTest::attemptDelays() {
    QFETCH(int, failures);
    QFETCH(qint64, sinceLastMs);
    QFETCH(qint64, waitMs);
    const qint64 last = 1700000000000;
    const lock::PasscodeAttempts attempts{failures, last};
    QCOMPARE(attempts.remainingWaitMs(last + sinceLastMs), waitMs);
    const lock::PasscodeAttempts read = lock::PasscodeAttempts::decoded(attempts.encoded());
    QCOMPARE(read.failures, failures);
    QCOMPARE(read.lastFailureMs, last);
}

void LockScreensTest::wrongPasscodesWaitLongerAndLongerAcrossRuns() {
    qint64 now = 1700000000000;
    PasscodeManager &manager = PasscodeManager::sharedPasscodeManager();
    manager.setClockForTesting([&now]() { return now; });
    QVERIFY(manager.setPasscode(QStringLiteral("2580")));
    const QString wrong = QStringLiteral("0000");
    {
        Stage stage;
        QPointer<PasscodeViewController> screen = stage.presentLock();
        for (int i = 0; i < lock::PasscodeAttempts::FreeAttempts; ++i)
            typeFour(screen, wrong);
        QCOMPARE(manager.failedAttempts(), lock::PasscodeAttempts::FreeAttempts);
        QCOMPARE(screen->descriptionLabel()->text(),
                 QStringLiteral("Too many wrong passcodes. Try again in 10 second(s)."));
        // Nothing is taken while it waits, not even the right passcode.
        typeFour(screen, QStringLiteral("2580"));
        QCOMPARE(boxes(screen), stars(0));
        QCOMPARE(stage.root->presentedViewController(), screen.data());
    }
    // The next run reads the count beside the passcode and waits as long.
    QVERIFY(manager.hasPasscode());
    Stage stage;
    QPointer<PasscodeViewController> screen = stage.presentLock();
    now += 4000;
    QTRY_COMPARE(screen->descriptionLabel()->text(),
                 QStringLiteral("Too many wrong passcodes. Try again in 6 second(s)."));
    now += 6000;
    QTRY_COMPARE(screen->descriptionLabel()->text(), QStringLiteral("Please enter your passcode"));
    // One more wrong one waits twice as long.
    typeFour(screen, wrong);
    QCOMPARE(screen->descriptionLabel()->text(),
             QStringLiteral("Too many wrong passcodes. Try again in 20 second(s)."));
    now += 20000;
    QTRY_COMPARE(screen->descriptionLabel()->text(), QStringLiteral("Please enter your passcode"));
    typeFour(screen, QStringLiteral("2580"));
    QVERIFY(!stage.root->presentedViewController());
    QCOMPARE(manager.failedAttempts(), 0);
    QCOMPARE(manager.retryWaitMs(), 0);
}

void LockScreensTest::screenshots() {
    shotOfThePasscodeScreen();
    shotOfTheTouchIDScreen();
}

void LockScreensTest::shotOfThePasscodeScreen() {
    Stage stage;
    PasscodeViewController *screen = stage.presentLock();
    type(screen, QStringLiteral("12"));
    QCoreApplication::processEvents();
    const QImage shot = saveScreenshot(&stage.window, QStringLiteral("passcode-enter-light"));
    // Two boxes show a mark in black on white; the other two are still empty.
    for (int index = 0; index < 4; ++index) {
        const QWidget *box = screen->passcodeTextField(index);
        const QRect inside =
            QRect(box->mapTo(&stage.window, QPoint(0, 0)), box->size()).adjusted(4, 4, -4, -4);
        QCOMPARE(ScreenPixels::commonest(shot, inside), QColor(Qt::white));
        const int marks = ScreenPixels::pixelsNear(shot, inside, Qt::black, 90);
        QVERIFY2(index < 2 ? marks > 3 : marks == 0, qPrintable(QString::number(index)));
    }
}

void LockScreensTest::shotOfTheTouchIDScreen() {
    Stage stage;
    stage.root->presentViewController(new settings::TouchIDViewController(), false);
    QCoreApplication::processEvents();
    const QImage shot = saveScreenshot(&stage.window, QStringLiteral("passcode-touchid-light"));
    // With no passcode stored, "Set Passcode" is in black and "Delete Passcode" in grey.
    const auto rowPlace = [&stage](const QString &text) {
        for (const QLabel *label : stage.window.findChildren<QLabel *>()) {
            if (label->text() == text && label->isVisible())
                return QRect(label->mapTo(&stage.window, QPoint(0, 0)), label->size());
        }
        return QRect();
    };
    const QRect set = rowPlace(QStringLiteral("Set Passcode"));
    const QRect remove = rowPlace(QStringLiteral("Delete Passcode"));
    QVERIFY(!set.isEmpty() && !remove.isEmpty());
    QVERIFY(ScreenPixels::pixelsNear(shot, set, Qt::black, 60) > 20);
    QCOMPARE(ScreenPixels::pixelsNear(shot, remove, Qt::black, 60), 0);
    QVERIFY(ScreenPixels::pixelsNear(shot, remove, Qt::gray, 60) > 20);
}

void LockScreensTest::touchIDRowsFollowThePasscode() {
    qputenv("KELVORA_BIOMETRICS", "touchid");
    Stage stage;
    QPointer<settings::TouchIDViewController> screen = new settings::TouchIDViewController();
    stage.root->presentViewController(screen, false);
    QCOMPARE(screen->rowLabel(0), QStringLiteral("Set Passcode"));
    QCOMPARE(screen->rowLabel(1), QStringLiteral("Delete Passcode"));
    QCOMPARE(screen->rowLabelColor(0), QColor(Qt::black));
    QCOMPARE(screen->rowLabelColor(1), QColor(Qt::gray));
    QVERIFY(!screen->touchIDSwitch()->isEnabled());

    // Set through the lock's own create screen.
    screen->didSelectRow(settings::TouchIDViewController::SetPasscodeRow);
    auto *creating =
        qobject_cast<platform::NavigationController *>(screen->presentedViewController());
    QVERIFY(creating);
    auto *field = creating->topViewController()->view()->findChild<QLineEdit *>();
    for (int i = 0; i < 2; ++i) {
        QTest::keyClicks(field, QStringLiteral("7777"));
        QTest::keyClick(field, Qt::Key_Return);
    }
    QVERIFY(lock::LockComponent::shared().isPasscodeSet());
    QVERIFY(!screen->presentedViewController());
    QVERIFY(screen->touchIDSwitch()->isEnabled());
    // Colours stay as they were when the rows were built.
    QCOMPARE(screen->rowLabelColor(0), QColor(Qt::black));

    QTest::mouseClick(screen->touchIDSwitch(), Qt::LeftButton);
    QVERIFY(lock::LockComponent::useBiometrics());
    // A change of the defaults made elsewhere shows at once.
    lock::LockComponent::setUseBiometrics(false);
    QVERIFY(!screen->touchIDSwitch()->isChecked());

    // Deleting asks for the passcode: a wrong one deletes nothing, the right one deletes it.
    screen->didSelectRow(settings::TouchIDViewController::DeletePasscodeRow);
    auto *confirming =
        qobject_cast<platform::NavigationController *>(screen->presentedViewController());
    QVERIFY(confirming);
    QVERIFY(lock::LockComponent::shared().isPasscodeSet());
    field = confirming->topViewController()->view()->findChild<QLineEdit *>();
    QVERIFY(field);
    QTest::keyClicks(field, QStringLiteral("1234"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(lock::LockComponent::shared().isPasscodeSet());
    QCOMPARE(screen->presentedViewController(), confirming);
    QTest::keyClicks(field, QStringLiteral("7777"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(!lock::LockComponent::shared().isPasscodeSet());
    QTRY_VERIFY(!screen->presentedViewController());
    QVERIFY(!screen->touchIDSwitch()->isEnabled());
}

void LockScreensTest::touchIDRefusalsAreAlerts() {
    Stage stage;
    auto *screen = new settings::TouchIDViewController();
    stage.root->presentViewController(screen, false);
    screen->didSelectRow(settings::TouchIDViewController::DeletePasscodeRow);
    QCOMPARE(alertsTitled(QStringLiteral("No passcode")).size(), 1);
    QVERIFY(alertsTitled(QStringLiteral("No passcode")).first()->pressButton(QStringLiteral("OK")));
    QVERIFY(lock::LockComponent::shared().setPasscode(QStringLiteral("1234")));
    screen->didSelectRow(settings::TouchIDViewController::SetPasscodeRow);
    const auto exists = alertsTitled(QStringLiteral("Passcode already exists"));
    QCOMPARE(exists.size(), 1);
    QCOMPARE(exists.first()->message(),
             QStringLiteral("To set a new one, first delete the existing one"));
    // Biometrics cannot be used here, so the switch stays off even with a passcode.
    QVERIFY(!screen->touchIDSwitch()->isEnabled());
    QVERIFY(exists.first()->pressButton(QStringLiteral("OK")));
}

void LockScreensTest::touchIDLabelFollowsTheDevice() {
    {
        settings::TouchIDViewController pad;
        QCOMPARE(pad.rowLabel(2), QStringLiteral("Use Touch ID"));
    }
    qputenv("KELVORA_DEVICE", "phone");
    qputenv("KELVORA_NOTCH", "1");
    settings::TouchIDViewController notched;
    QCOMPARE(notched.rowLabel(2), QStringLiteral("Use Face ID"));
    qputenv("KELVORA_NOTCH", "0");
    settings::TouchIDViewController plain;
    QCOMPARE(plain.rowLabel(2), QStringLiteral("Use Touch ID"));
}

void LockScreensTest::splashShowsBiometricsOnlyWhenSwitchedOn() {
    lock::LockComponent::setUseBiometrics(true);
    std::unique_ptr<lock::LockSplashViewController> on(
        lock::LockComponent::shared().makeSplashViewController());
    QVERIFY(qobject_cast<settings::SampleLockSplashViewController *>(on.get()));
    QVERIFY(!on->biometricsButton()->isHidden());
    lock::LockComponent::setUseBiometrics(false);
    std::unique_ptr<lock::LockSplashViewController> off(
        lock::LockComponent::shared().makeSplashViewController());
    QVERIFY(off->biometricsButton()->isHidden());
    QCOMPARE(off->layoutName(), QStringLiteral("SampleLockSplashViewController"));
}

void LockScreensTest::splashAlertsWhenAttemptsAreUsedUp() {
    QVERIFY(lock::LockComponent::shared().setPasscode(QStringLiteral("1234")));
    Stage stage;
    auto *splash = lock::LockComponent::shared().makeSplashViewController();
    stage.root->presentViewController(splash, false);
    splash->showPasscode(false);
    for (const char *typed : {"0000", "1111"}) {
        QTest::keyClicks(splash->passcodeField(), QString::fromLatin1(typed));
        QTest::keyClick(splash->passcodeField(), Qt::Key_Return);
    }
    const auto alerts = alertsTitled(QStringLiteral("Limit Exceeded"));
    QCOMPARE(alerts.size(), 1);
    QCOMPARE(alerts.first()->message(),
             QStringLiteral("You have exceeded the maximum number of passcode attempts"));
    QVERIFY(alerts.first()->pressButton(QStringLiteral("OK")));
    QCOMPARE(stage.root->presentedViewController(), splash);
}

void LockScreensTest::windowSceneAsksForThePasscode() {
    qputenv("KELVORA_SYSTEM_VERSION", "17");
    shell::ShellServices &services = shell::ShellServices::shared();
    services.clear();
    services.hasPasscode = []() { return PasscodeManager::sharedPasscodeManager().hasPasscode(); };
    services.makePasscodeViewController = []() -> shell::PasscodeScreen * {
        return new PasscodeViewController();
    };
    PasscodeManager::sharedPasscodeManager().setPasscode(QStringLiteral("2580"));
    platform::UserDefaults::standard().setBool(shell::PasscodeEnableDefaultsKey, true);
    {
        platform::Application application;
        application.setSupportsScenes(true);
        shell::ApplicationController delegate;
        application.setDelegate(&delegate);
        QVERIFY(application.launch());
        platform::WindowScene *scene = application.connectedScenes().value(0);
        QVERIFY(scene);
        auto *sceneDelegate = dynamic_cast<shell::SceneController *>(scene->delegate());
        platform::ViewController *root = sceneDelegate->window()->rootViewController();
        auto *lock = qobject_cast<PasscodeViewController *>(root->presentedViewController());
        QVERIFY(lock);
        QCOMPARE(lock->viewState(), int(PasscodeViewController::EnterState));
        typeFour(lock, QStringLiteral("2580"));
        QVERIFY(!root->presentedViewController());
        // Going to the background locks again, once.
        sceneDelegate->didEnterBackground(scene);
        sceneDelegate->didEnterBackground(scene);
        auto *again = qobject_cast<PasscodeViewController *>(root->presentedViewController());
        QVERIFY(again);
        QVERIFY(!again->presentedViewController());
        // Nothing but the passcode takes it away.
        root->dismissViewController(false);
        QCOMPARE(root->presentedViewController(), again);
        typeFour(again, QStringLiteral("2580"));
        QVERIFY(!root->presentedViewController());
        // The settings saying off change nothing while the passcode is stored.
        platform::UserDefaults::standard().setBool(shell::PasscodeEnableDefaultsKey, false);
        sceneDelegate->didEnterBackground(scene);
        auto *still = qobject_cast<PasscodeViewController *>(root->presentedViewController());
        QVERIFY(still);
        typeFour(still, QStringLiteral("2580"));
        QVERIFY(!root->presentedViewController());
        application.terminate();
        application.setDelegate(nullptr);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    services.clear();
    shell::ViewSettings::install(nullptr);
    qunsetenv("KELVORA_SYSTEM_VERSION");
}

QTEST_MAIN(LockScreensTest)
#include "tst_lockscreens.moc"
