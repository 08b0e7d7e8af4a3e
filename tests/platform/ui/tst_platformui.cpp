#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NoticeBar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include "TestSandbox.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using platform::Alert;
using platform::Animation;
using platform::Application;
using platform::ViewController;
using platform::Window;

Q_DECLARE_METATYPE(Application::State)

namespace {

class RecordingDelegate : public platform::ApplicationDelegate {
public:
    QStringList calls;
    bool didFinishLaunching(const QVariantMap &) override {
        calls << QStringLiteral("launch");
        return true;
    }
    void willResignActive() override { calls << QStringLiteral("resign"); }
    void didEnterBackground() override { calls << QStringLiteral("background"); }
    void willEnterForeground() override { calls << QStringLiteral("foreground"); }
    void didBecomeActive() override { calls << QStringLiteral("active"); }
    void willTerminate() override { calls << QStringLiteral("terminate"); }
};

class LockController : public ViewController {
public:
    using ViewController::ViewController;
    bool locksWindow() const override { return true; }
};

class CountingController : public ViewController {
public:
    using ViewController::ViewController;
    int willAppear = 0;
    int appeared = 0;
    int disappeared = 0;
    void viewWillAppear(bool) override { ++willAppear; }
    void viewDidAppear(bool) override { ++appeared; }
    void viewDidDisappear(bool) override { ++disappeared; }
};

} // namespace

class PlatformUiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lifeCycleEventsFollowTheStates_data();
    void lifeCycleEventsFollowTheStates();
    void terminationIsToldOnce();
    void alertIsFoundAndAnsweredByTitle();
    void anAlertIsNamedByWhatItSays_data();
    void anAlertIsNamedByWhatItSays();
    void presentedScreenStaysAboveThroughRootSwaps();
    void dismissalEndsTheWholeChain();
    void switchedOffAnimationsFinishAtOnce();
    void navigationControllerNeverPopsItsRoot();
    void screenPushedWhileTheSheetComesInAppearsWithIt();
    void lockStandsAloneAtTheTopOfItsWindow();
    void theKeyboardStaysInSightWhenWhatIsOnTopGoes_data();
    void theKeyboardStaysInSightWhenWhatIsOnTopGoes();
    void accessibilityClientsReachNothingBehindTheLock();
    void noticesMakeRoomAndLeaveTheKeyboard();
};

void PlatformUiTest::lifeCycleEventsFollowTheStates_data() {
    QTest::addColumn<Application::State>("from");
    QTest::addColumn<Application::State>("to");
    QTest::addColumn<QStringList>("calls");
    using S = Application::State;
    QTest::newRow("resign") << S::Active << S::Inactive << QStringList{"resign"};
    QTest::newRow("minimised while active")
        << S::Active << S::Background << QStringList{"resign", "background"};
    QTest::newRow("minimised while inactive")
        << S::Inactive << S::Background << QStringList{"background"};
    QTest::newRow("restored and focused")
        << S::Background << S::Active << QStringList{"foreground", "active"};
    QTest::newRow("restored without focus")
        << S::Background << S::Inactive << QStringList{"foreground"};
    QTest::newRow("focused") << S::Inactive << S::Active << QStringList{"active"};
    QTest::newRow("no change") << S::Active << S::Active << QStringList{};
}

void PlatformUiTest::lifeCycleEventsFollowTheStates() {
    QFETCH(Application::State, from);
    QFETCH(Application::State, to);
    QFETCH(QStringList, calls);
    Application application;
    RecordingDelegate delegate;
    application.setDelegate(&delegate);
    application.launch();
    application.moveToState(from);
    delegate.calls.clear();
    application.moveToState(to);
    QCOMPARE(delegate.calls, calls);
    QCOMPARE(application.state(), to);
}

void PlatformUiTest::terminationIsToldOnce() {
    Application application;
    RecordingDelegate delegate;
    application.setDelegate(&delegate);
    application.launch();
    application.terminate();
    application.terminate();
    application.moveToState(Application::State::Background);
    QCOMPARE(delegate.calls, (QStringList{"launch", "active", "terminate"}));
}

void PlatformUiTest::alertIsFoundAndAnsweredByTitle() {
    Application application;
    Window window;
    ViewController root;
    window.setRootViewController(&root);
    window.resize(800, 600);
    window.show();

    int pressed = 0;
    auto *alert = new Alert(QString(), QStringLiteral("Disk full"));
    alert->addAction(QStringLiteral("Cancel"), Alert::ActionStyle::Cancel);
    alert->addAction(QStringLiteral("OK"), Alert::ActionStyle::Default, [&]() { ++pressed; });
    root.presentViewController(alert, true);

    QCOMPARE(Alert::visibleAlerts().size(), 1);
    QCOMPARE(Alert::visibleAlerts().first()->message(), QStringLiteral("Disk full"));
    QVERIFY(alert->view()->isVisible());
    QVERIFY(!alert->pressButton(QStringLiteral("Retry")));
    QVERIFY(alert->pressButton(QStringLiteral("OK")));
    QCOMPARE(pressed, 1);
    QVERIFY(Alert::visibleAlerts().isEmpty());
    QVERIFY(!root.presentedViewController());
}

void PlatformUiTest::anAlertIsNamedByWhatItSays_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("laterMessage");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("a title and a message") << "Disk Full"
                                           << "Nothing was saved." << QString() << "Disk Full"
                                           << "Nothing was saved.";
    QTest::newRow("a message alone") << QString() << "“a.txt” is already taken." << QString()
                                     << "“a.txt” is already taken." << QString();
    QTest::newRow("a message alone, changed while shown")
        << QString() << "Copying…"
        << "“a.txt” could not be copied."
        << "“a.txt” could not be copied." << QString();
    QTest::newRow("a title, its message changed while shown") << "Sync"
                                                              << "Starting…"
                                                              << "3 files left."
                                                              << "Sync"
                                                              << "3 files left.";
}

// A screen reader reads an alert by the name and description of its panel: an alert with no
// title goes by its message, never by nothing.
void PlatformUiTest::anAlertIsNamedByWhatItSays() {
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, laterMessage);
    QFETCH(QString, name);
    QFETCH(QString, description);
    Application application;
    Window window;
    ViewController root;
    window.setRootViewController(&root);
    window.resize(800, 600);
    window.show();
    auto *alert = new Alert(title, message);
    alert->addAction(QStringLiteral("OK"));
    root.presentViewController(alert, false);
    if (!laterMessage.isNull())
        alert->setMessage(laterMessage);
    QWidget *panel = alert->view()->findChild<QWidget *>(QStringLiteral("alertPanel"));
    QVERIFY(panel);
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(panel);
    QVERIFY(read);
    QCOMPARE(read->role(), QAccessible::AlertMessage);
    QCOMPARE(read->text(QAccessible::Name), name);
    QCOMPARE(read->text(QAccessible::Description), description);
    QVERIFY(alert->pressButton(QStringLiteral("OK")));
}

void PlatformUiTest::presentedScreenStaysAboveThroughRootSwaps() {
    Application application;
    Window window;
    window.resize(800, 600);
    ViewController first;
    ViewController second;
    ViewController third;
    window.setRootViewController(&first);
    window.show();
    auto *lock = new CountingController();
    first.presentViewController(lock, false);
    QCOMPARE(lock->appeared, 1);

    window.setRootViewController(&second);
    QCOMPARE(second.presentedViewController(), lock);
    QCOMPARE(lock->presentingViewController(), &second);
    QVERIFY(!first.presentedViewController());
    QVERIFY(lock->view()->isVisible());
    QVERIFY(!first.view()->isVisible());

    window.transitionToRootViewController(&third, 0.65, 0.5);
    QCOMPARE(third.presentedViewController(), lock);
    // Stacking: the lock screen's view is above the root's (children later in the list paint
    // over earlier ones).
    const QObjectList children = window.children();
    QVERIFY(children.indexOf(lock->view()) > children.indexOf(third.view()));
    // With animations off the snapshot is gone at once.
    QVERIFY(third.view()->findChildren<QLabel *>().isEmpty());
}

void PlatformUiTest::dismissalEndsTheWholeChain() {
    Application application;
    Window window;
    ViewController root;
    window.setRootViewController(&root);
    auto *settings = new CountingController();
    auto *alert = new Alert(QStringLiteral("Title"), QStringLiteral("Message"));
    QPointer<ViewController> settingsGuard(settings);
    root.presentViewController(settings, false);
    root.presentViewController(alert, false); // goes over the settings
    QCOMPARE(settings->presentedViewController(), alert);
    bool completed = false;
    root.dismissViewController(false, [&]() { completed = true; });
    QVERIFY(completed);
    QVERIFY(!root.presentedViewController());
    QCOMPARE(settings->disappeared, 1);
    QVERIFY(window.presentedControllers().isEmpty());
    QTRY_VERIFY(settingsGuard.isNull());
}

void PlatformUiTest::switchedOffAnimationsFinishAtOnce() {
    QVERIFY(!Animation::animationsEnabled()); // KELVORA_ANIMATIONS=0 under CTest
    double last = -1;
    bool finished = false;
    Animation::animate(
        5.0, 2.0, Animation::Curve::EaseInOut, [&](double progress) { last = progress; },
        [&](bool done) { finished = done; });
    QCOMPARE(last, 1.0);
    QVERIFY(finished);
}

void PlatformUiTest::navigationControllerNeverPopsItsRoot() {
    auto *root = new ViewController();
    platform::NavigationController navigation(root);
    QVERIFY(!navigation.popViewController(false));
    auto *next = new ViewController();
    navigation.pushViewController(next, false);
    QCOMPARE(navigation.topViewController(), next);
    std::unique_ptr<ViewController> popped(navigation.popViewController(false));
    QCOMPARE(popped.get(), next);
    QCOMPARE(navigation.viewControllers(), QList<ViewController *>{root});
}

// A row chosen while the sheet is still coming on screen: the screen it opens is told it
// appears, and that it has appeared once the sheet is in, so that it fills its rows.
void PlatformUiTest::screenPushedWhileTheSheetComesInAppearsWithIt() {
    auto *first = new CountingController();
    platform::NavigationController sheet(first);
    sheet.viewWillAppear(true);
    auto *pushed = new CountingController();
    sheet.pushViewController(pushed, true);
    QCOMPARE(pushed->willAppear, 1);
    QCOMPARE(pushed->appeared, 0);
    sheet.viewDidAppear(true);
    QCOMPARE(pushed->appeared, 1);
    QCOMPARE(first->appeared, 0);
    std::unique_ptr<ViewController> popped(sheet.popViewController(true));
    QCOMPARE(pushed->disappeared, 1);
    QCOMPARE(first->willAppear, 2);
}

void PlatformUiTest::lockStandsAloneAtTheTopOfItsWindow() {
    Application application;
    Window window;
    window.resize(800, 600);
    ViewController root;
    auto *field = new QLineEdit(root.view());
    window.setRootViewController(&root);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *settings = new ViewController();
    root.presentViewController(settings, false);
    auto *dialog = new QDialog(field);
    dialog->open();
    auto *lock = new LockController();
    auto *lockField = new QLineEdit(lock->view());
    root.presentViewController(lock, false);
    QCOMPARE(window.lockingController(), lock);

    // Everything below is hidden and disabled, the dialog included, and focus stays in the lock.
    QVERIFY(!root.view()->isVisible() && !root.view()->isEnabled());
    QVERIFY(!settings->view()->isVisible());
    QVERIFY(!dialog->isVisible());
    lockField->setFocus();
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), lockField);

    // What anyone presents waits, even what the lock presents, unless it is the lock's own.
    auto *fromRoot = new ViewController();
    root.presentViewController(fromRoot, false);
    auto *fromLock = new ViewController();
    lock->presentViewController(fromLock, false);
    QVERIFY(!lock->presentedViewController());
    auto *lockAlert = new ViewController();
    lock->presentAboveLock(lockAlert, false);
    QCOMPARE(lock->presentedViewController(), lockAlert);
    lockAlert->dismissViewController(false);

    // Dismissing or deleting what lies under it leaves the lock, presented from below.
    settings->dismissViewController(false);
    QCOMPARE(settings->presentedViewController(), lock);
    delete settings;
    QCOMPARE(root.presentedViewController(), lock);
    root.dismissViewController(false);
    QCOMPARE(root.presentedViewController(), lock);
    {
        ViewController under;
        window.setRootViewController(&under);
        QCOMPARE(under.presentedViewController(), lock);
        window.setRootViewController(&root);
    }
    QCOMPARE(root.presentedViewController(), lock);
    QVERIFY(window.isLocked());
    QCOMPARE(QApplication::focusWidget(), lockField);

    // The unlock gives everything back, then, from the next turn of the event loop on (never
    // inside the unlock, which may come from a presenter being destroyed), presents what waited,
    // in order.
    lock->dismissViewController(false);
    QVERIFY(!window.isLocked());
    QVERIFY(root.view()->isVisible() && root.view()->isEnabled());
    QVERIFY(dialog->isVisible());
    QVERIFY(!root.presentedViewController());
    QTRY_COMPARE(root.presentedViewController(), fromRoot);
    QCOMPARE(fromRoot->presentedViewController(), fromLock);
}

void PlatformUiTest::theKeyboardStaysInSightWhenWhatIsOnTopGoes_data() {
    QTest::addColumn<bool>("locks");
    QTest::newRow("a sheet") << false;
    QTest::newRow("a lock") << true;
}

// A sheet or a lock takes the keyboard; while it is up, the control that had the keyboard before
// goes (its screen rebuilt its rows). Once it goes, the keyboard is on a control of what is on
// top now, not nowhere.
void PlatformUiTest::theKeyboardStaysInSightWhenWhatIsOnTopGoes() {
    QFETCH(bool, locks);
    Application application;
    Window window;
    window.resize(800, 600);
    ViewController root;
    auto *kept = new QLineEdit(root.view());
    auto *rebuilt = new QLineEdit(root.view());
    rebuilt->move(0, 40);
    window.setRootViewController(&root);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    rebuilt->setFocus();
    QCOMPARE(QApplication::focusWidget(), rebuilt);

    ViewController *onTop = locks ? new LockController() : new ViewController();
    auto *field = new QLineEdit(onTop->view());
    root.presentViewController(onTop, false);
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
    delete rebuilt;
    onTop->dismissViewController(false);
    QVERIFY(!window.isLocked());
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QCOMPARE(focused, kept);
}

// Whether an accessibility client reaches widget, and what it reads there.
QString reached(QWidget *widget) {
    QAccessibleInterface *object = QAccessible::queryAccessibleInterface(widget);
    if (!object || !object->isValid())
        return QStringLiteral("(out of reach)");
    return object->text(QAccessible::Value);
}

// A client that asks for objects by their paths (Qt's cache of interfaces) reaches nothing a lock
// hides: neither the views under it, nor what they opened, nor views set aside in no window while
// a window is locked; an object known from before is gone. The lock, and a window that is not
// locked, stay in reach, and so does a view that goes from no window into the unlocked one.
// Unlocked, everything answers again.
void PlatformUiTest::accessibilityClientsReachNothingBehindTheLock() {
    Application application;
    Window window;
    window.resize(800, 600);
    ViewController root;
    auto *field = new QLineEdit(QStringLiteral("under the lock"), root.view());
    window.setRootViewController(&root);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *dialogField = new QLineEdit(QStringLiteral("in a dialog"), new QDialog(field));
    dialogField->window()->show();
    ViewController setAside;
    auto *setAsideField = new QLineEdit(QStringLiteral("set aside"), setAside.view());
    Window other;
    other.resize(800, 600);
    ViewController otherRoot;
    auto *otherField = new QLineEdit(QStringLiteral("other window"), otherRoot.view());
    other.setRootViewController(&otherRoot);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QCOMPARE(reached(field), QStringLiteral("under the lock"));
    QCOMPARE(reached(setAsideField), QStringLiteral("set aside"));
    const QAccessible::Id known =
        QAccessible::uniqueId(QAccessible::queryAccessibleInterface(field));

    auto *lock = new LockController();
    auto *lockField = new QLineEdit(QStringLiteral("passcode"), lock->view());
    root.presentViewController(lock, false);
    QVERIFY(window.isLocked());
    QCOMPARE(QAccessible::accessibleInterface(known), nullptr);
    QCOMPARE(reached(field), QStringLiteral("(out of reach)"));
    QCOMPARE(reached(dialogField), QStringLiteral("(out of reach)"));
    QCOMPARE(reached(setAsideField), QStringLiteral("(out of reach)"));
    QCOMPARE(reached(lockField), QStringLiteral("passcode"));
    QCOMPARE(reached(otherField), QStringLiteral("other window"));

    // Set aside while the lock stands, then shown in the window that is not locked.
    ViewController later;
    auto *laterField = new QLineEdit(QStringLiteral("shown later"), later.view());
    QCOMPARE(reached(laterField), QStringLiteral("(out of reach)"));
    other.setRootViewController(&later);
    QCOMPARE(reached(laterField), QStringLiteral("shown later"));

    lock->dismissViewController(false);
    QVERIFY(!window.isLocked());
    QCOMPARE(reached(field), QStringLiteral("under the lock"));
    QCOMPARE(reached(dialogField), QStringLiteral("in a dialog"));
    QCOMPARE(reached(setAsideField), QStringLiteral("set aside"));
}

// A notice takes its room at the top of the window, above what it shows, and leaves the keyboard
// where it is; F6 turns to it and back. One that comes while the window is locked waits for the
// unlock, as everything else does.
void PlatformUiTest::noticesMakeRoomAndLeaveTheKeyboard() {
    Application application;
    Window window;
    window.resize(800, 600);
    ViewController root;
    auto *field = new QLineEdit(root.view());
    window.setRootViewController(&root);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();

    window.noticeBar()->post({QStringLiteral("Saved Elsewhere"), QStringLiteral("In a copy.")});
    platform::NoticeBar *bar = window.noticeBar();
    QTRY_VERIFY(bar->isVisible() && bar->height() > 0);
    QCOMPARE(root.view()->geometry(), QRect(0, bar->height(), 800, 600 - bar->height()));
    QCOMPARE(QApplication::focusWidget(), field);
    QTest::keyClick(&window, Qt::Key_F6);
    auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    QVERIFY(button && bar->isAncestorOf(button));
    QCOMPARE(button->text(), QStringLiteral("OK"));
    QTest::keyClick(button, Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(bar->titles(), QStringList{QStringLiteral("Saved Elsewhere")});
    // Answered from the keyboard, the newest gives the keyboard back, not to the notice left.
    bar->post({QStringLiteral("Conflict"), QStringLiteral("Kept in a copy.")});
    QTest::keyClick(&window, Qt::Key_F6);
    QVERIFY(bar->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(bar->titles(), QStringList{QStringLiteral("Saved Elsewhere")});
    QCOMPARE(QApplication::focusWidget(), field);

    // Under the lock nothing of it shows, and what comes meanwhile waits for the unlock.
    auto *lock = new LockController();
    root.presentViewController(lock, false);
    QVERIFY(!bar->isVisible());
    bar->post({QStringLiteral("Sync Report"), QStringLiteral("Two folders.")});
    QCoreApplication::processEvents();
    QCOMPARE(bar->titles(), QStringList{QStringLiteral("Saved Elsewhere")});
    lock->dismissViewController(false);
    QVERIFY(bar->isVisible());
    QTRY_COMPARE(bar->titles(),
                 (QStringList{QStringLiteral("Saved Elsewhere"), QStringLiteral("Sync Report")}));
}

QTEST_MAIN(PlatformUiTest)
#include "tst_platformui.moc"
