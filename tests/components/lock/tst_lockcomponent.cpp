#include "components/lock/CreatePasscodeViewController.h"
#include "components/lock/LockComponent.h"
#include "components/lock/LockSplashViewController.h"
#include "components/lock/PasscodeHash.h"
#include "platform/Keychain.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include "TestSandbox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using lock::LockComponent;
using lock::LockSplashViewController;
using lock::UnlockKind;

namespace {

const QString Service = QStringLiteral("lockTestService");
const QString Account = QStringLiteral("lockTestAccount");

lock::LockConfiguration configuration(int limit) {
    lock::LockConfiguration config;
    config.keychainService = Service;
    config.keychainAccount = Account;
    config.reason = QStringLiteral("Please authenticate to proceed.");
    config.passcodeAttemptLimit = limit;
    config.makeSplashViewController = []() {
        return new LockSplashViewController(QStringLiteral("TestSplash"));
    };
    return config;
}

// A window with a root controller that can present the lock's screens.
struct Stage {
    platform::ViewController rootController;
    platform::Window window;
    platform::ViewController *root = &rootController;
    Stage() {
        window.resize(800, 600);
        window.setRootViewController(root);
        window.show();
    }
    ~Stage() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

} // namespace

class LockComponentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void hashesAreSaltedAndVerifyOnlyTheirPasscode();
    void storedPasscodeIsAHashNeverTheText();
    void wrongPasscodesCountUpToTheLimit();
    void deletingForgetsThePasscode();
    void createScreenAsksTwiceAndStoresOnAgreement_data();
    void createScreenAsksTwiceAndStoresOnAgreement();
    void splashUnlocksWithThePasscodeAndGoesAway();
    void splashGivesUpAtTheLimit();
    void biometricsWithoutASensorFallBackToThePasscode();
    void biometricsThatSucceedUnlock();

private:
    std::unique_ptr<TestSandbox> m_sandbox;
};

void LockComponentTest::init() {
    m_sandbox = std::make_unique<TestSandbox>();
    qputenv("KELVORA_BIOMETRICS", "none");
    LockComponent::shared().configure(configuration(3));
    LockComponent::shared().setBiometricEvaluator({});
    LockComponent::shared().deletePasscode();
}

void LockComponentTest::cleanup() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LockComponent::shared().configure({});
    m_sandbox.reset();
}

void LockComponentTest::hashesAreSaltedAndVerifyOnlyTheirPasscode() {
    const QString first = lock::PasscodeHash::hash(QStringLiteral("1234"));
    const QString second = lock::PasscodeHash::hash(QStringLiteral("1234"));
    QVERIFY(lock::PasscodeHash::looksLikeHash(first));
    QVERIFY(first != second);
    QVERIFY(lock::PasscodeHash::verify(first, QStringLiteral("1234")));
    QVERIFY(lock::PasscodeHash::verify(second, QStringLiteral("1234")));
    QVERIFY(!lock::PasscodeHash::verify(first, QStringLiteral("1235")));
    QVERIFY(!lock::PasscodeHash::verify(first, QString()));
    // Something that is not a hash never matches, not even itself.
    QVERIFY(!lock::PasscodeHash::verify(QStringLiteral("1234"), QStringLiteral("1234")));
    QVERIFY(!lock::PasscodeHash::verify(QString(), QString()));
}

void LockComponentTest::storedPasscodeIsAHashNeverTheText() {
    LockComponent &component = LockComponent::shared();
    QVERIFY(!component.isPasscodeSet());
    QSignalSpy changed(&component, &LockComponent::passcodeChanged);
    platform::Error error;
    QVERIFY(component.setPasscode(QStringLiteral("Zebra42"), &error));
    QVERIFY(error.isNull());
    QCOMPARE(changed.size(), 1);
    QVERIFY(component.isPasscodeSet());
    const QString stored = platform::Keychain::standard().password(Service, Account);
    QVERIFY(!stored.contains(QStringLiteral("Zebra42")));
    QVERIFY(lock::PasscodeHash::verify(stored, QStringLiteral("Zebra42")));
    QFile file(platform::Keychain::standard().filePath());
    if (file.open(QIODevice::ReadOnly))
        QVERIFY(!file.readAll().contains("Zebra42"));
    // A value that is not a hash (a damaged item) is no passcode that anything matches: where a
    // passcode was stored, the lock stands, and nothing is checked against it.
    platform::Keychain::standard().setPassword(Service, Account, QStringLiteral("Zebra42"));
    QVERIFY(component.isPasscodeSet());
    QVERIFY(component.lastRead().isUnreadable());
    QCOMPARE(component.checkPasscode(QStringLiteral("Zebra42")),
             LockComponent::PasscodeCheck::CannotCheck);
}

void LockComponentTest::wrongPasscodesCountUpToTheLimit() {
    LockComponent &component = LockComponent::shared();
    QVERIFY(component.setPasscode(QStringLiteral("abcd")));
    QCOMPARE(component.checkPasscode(QStringLiteral("abce")),
             LockComponent::PasscodeCheck::Rejected);
    QCOMPARE(component.checkPasscode(QStringLiteral("ABCD")),
             LockComponent::PasscodeCheck::Rejected);
    // A right passcode resets the count.
    QCOMPARE(component.checkPasscode(QStringLiteral("abcd")),
             LockComponent::PasscodeCheck::Accepted);
    QCOMPARE(component.failedAttempts(), 0);
    QCOMPARE(component.checkPasscode(QStringLiteral("1")), LockComponent::PasscodeCheck::Rejected);
    QCOMPARE(component.checkPasscode(QStringLiteral("2")), LockComponent::PasscodeCheck::Rejected);
    QCOMPARE(component.checkPasscode(QStringLiteral("3")),
             LockComponent::PasscodeCheck::LimitReached);
    // Once used up, even the right passcode is refused.
    QCOMPARE(component.checkPasscode(QStringLiteral("abcd")),
             LockComponent::PasscodeCheck::LimitReached);
    QVERIFY(component.attemptsExhausted());
}

void LockComponentTest::deletingForgetsThePasscode() {
    LockComponent &component = LockComponent::shared();
    QVERIFY(component.setPasscode(QStringLiteral("abcd")));
    QVERIFY(component.deletePasscode());
    QVERIFY(!component.isPasscodeSet());
    QVERIFY(platform::Keychain::standard().password(Service, Account).isNull());
    QCOMPARE(component.checkPasscode(QStringLiteral("abcd")),
             LockComponent::PasscodeCheck::NoPasscode);
    QCOMPARE(component.failedAttempts(), 0);
}

void LockComponentTest::createScreenAsksTwiceAndStoresOnAgreement_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("stored");
    QTest::newRow("agreeing") << "pa55word"
                              << "pa55word" << true;
    QTest::newRow("different") << "pa55word"
                               << "pa55wore" << false;
    QTest::newRow("too short") << "abc"
                               << "abc" << false;
}

void LockComponentTest::createScreenAsksTwiceAndStoresOnAgreement() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, stored);
    Stage stage;
    QPointer<platform::NavigationController> navigation =
        LockComponent::shared().createPasscodeViewController();
    stage.root->presentViewController(navigation, false);
    auto *screen =
        qobject_cast<lock::CreatePasscodeViewController *>(navigation->topViewController());
    QVERIFY(screen);
    QTest::keyClicks(screen->passcodeField(), first);
    QTest::keyClick(screen->passcodeField(), Qt::Key_Return);
    QTest::keyClicks(screen->passcodeField(), second);
    QTest::keyClick(screen->passcodeField(), Qt::Key_Return);
    QCOMPARE(LockComponent::shared().isPasscodeSet(), stored);
    QCOMPARE(stage.root->presentedViewController() == nullptr, stored);
    if (stored) {
        QCOMPARE(LockComponent::shared().checkPasscode(first),
                 LockComponent::PasscodeCheck::Accepted);
        return;
    }
    QVERIFY(screen->errorLabel()->isVisibleTo(screen->view()));
    QVERIFY(!screen->isConfirming());
    screen->cancel();
    QVERIFY(!stage.root->presentedViewController());
    QVERIFY(!LockComponent::shared().isPasscodeSet());
}

void LockComponentTest::splashUnlocksWithThePasscodeAndGoesAway() {
    QVERIFY(LockComponent::shared().setPasscode(QStringLiteral("4321")));
    Stage stage;
    LockSplashViewController *splash = LockComponent::shared().makeSplashViewController();
    QVERIFY(splash);
    QList<std::pair<bool, UnlockKind>> finishes;
    splash->setFinishHandler([&finishes](bool success, UnlockKind kind) {
        finishes.append({success, kind});
    });
    stage.root->presentViewController(splash, false);
    QVERIFY(!splash->isPasscodeEntryShown());
    QTest::mouseClick(splash->passcodeButton(), Qt::LeftButton);
    QVERIFY(splash->isPasscodeEntryShown());
    QTest::keyClicks(splash->passcodeField(), QStringLiteral("1111"));
    QTest::keyClick(splash->passcodeField(), Qt::Key_Return);
    QVERIFY(finishes.isEmpty());
    QVERIFY(splash->passcodeField()->text().isEmpty());
    QCOMPARE(stage.root->presentedViewController(), splash);
    QTest::keyClicks(splash->passcodeField(), QStringLiteral("4321"));
    QTest::keyClick(splash->passcodeField(), Qt::Key_Return);
    QCOMPARE(finishes.size(), 1);
    QVERIFY(finishes.first().first);
    QCOMPARE(finishes.first().second, UnlockKind::Passcode);
    QVERIFY(!stage.root->presentedViewController());
}

void LockComponentTest::splashGivesUpAtTheLimit() {
    QVERIFY(LockComponent::shared().setPasscode(QStringLiteral("4321")));
    Stage stage;
    QPointer<LockSplashViewController> splash = LockComponent::shared().makeSplashViewController();
    QList<bool> finishes;
    splash->setFinishHandler([&finishes](bool success, UnlockKind) { finishes.append(success); });
    stage.root->presentViewController(splash, false);
    splash->showPasscode(false);
    for (const char *typed : {"0000", "0001", "0002"}) {
        QTest::keyClicks(splash->passcodeField(), QString::fromLatin1(typed));
        QTest::keyClick(splash->passcodeField(), Qt::Key_Return);
    }
    QCOMPARE(finishes, QList<bool>{false});
    QVERIFY(!splash->isPasscodeEntryShown());
    QVERIFY(!splash->passcodeButton()->isEnabled());
    // The application stays locked.
    QCOMPARE(stage.root->presentedViewController(), splash.data());
    splash->showPasscode(false);
    QVERIFY(!splash->isPasscodeEntryShown());
}

void LockComponentTest::biometricsWithoutASensorFallBackToThePasscode() {
    QVERIFY(LockComponent::shared().setPasscode(QStringLiteral("4321")));
    bool asked = false;
    LockComponent::shared().setBiometricEvaluator(
        [&asked](const QString &, LockComponent::BiometricReply reply) {
            asked = true;
            reply(true);
        });
    Stage stage;
    LockSplashViewController *splash = LockComponent::shared().makeSplashViewController();
    stage.root->presentViewController(splash, false);
    QTest::mouseClick(splash->biometricsButton(), Qt::LeftButton);
    QTRY_VERIFY(splash->isPasscodeEntryShown());
    QVERIFY(!asked);
    QCOMPARE(stage.root->presentedViewController(), splash);
}

void LockComponentTest::biometricsThatSucceedUnlock() {
    qputenv("KELVORA_BIOMETRICS", "touchid");
    QVERIFY(LockComponent::canUseBiometrics());
    QString reason;
    LockComponent::shared().setBiometricEvaluator(
        [&reason](const QString &asked, LockComponent::BiometricReply reply) {
            reason = asked;
            reply(true);
            reply(false); // a second answer is ignored
        });
    Stage stage;
    LockSplashViewController *splash = LockComponent::shared().makeSplashViewController();
    QList<std::pair<bool, UnlockKind>> finishes;
    splash->setFinishHandler([&finishes](bool success, UnlockKind kind) {
        finishes.append({success, kind});
    });
    stage.root->presentViewController(splash, false);
    splash->showBiometrics();
    QTRY_COMPARE(finishes.size(), 1);
    QCOMPARE(finishes.first(), std::make_pair(true, UnlockKind::Biometrics));
    QCOMPARE(reason, QStringLiteral("Please authenticate to proceed."));
    QVERIFY(!stage.root->presentedViewController());
    QTest::qWait(20);
    QCOMPARE(finishes.size(), 1);
    qputenv("KELVORA_BIOMETRICS", "none");
}

QTEST_MAIN(LockComponentTest)
#include "tst_lockcomponent.moc"
