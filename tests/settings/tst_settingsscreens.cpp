#include "SettingsFixture.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/table/TableViewCell.h"
#include "settings/AdvancedSettingsViewController.h"
#include "settings/DropboxAccount.h"
#include "settings/DropboxSettingsViewController.h"
#include "settings/MyADNavigationController.h"
#include "settings/MyNavigationController.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsViewController.h"
#include "settings/kit/IFChoiceTableViewController.h"
#include "settings/kit/IFControlTableViewCell.h"
#include "settings/kit/IFPreferencesModel.h"
#include "settings/kit/IFTextViewTableView.h"
#include "shell/ShellKeys.h"
#include "shell/drawing/CurrentAppearance.h"
#include "store/PathController.h"
#include "store/StoreKeys.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

namespace {

// The Dropbox account as the screen drives it, recording the requests.
class FakeDropboxAccount : public DropboxAccount {
public:
    bool linked = false;
    QString root = QStringLiteral("/Pennrow");
    int authorizations = 0;
    int clientResets = 0;
    QList<bool> unlinks;
    int fullSyncs = 0;

    bool isLinked() const override { return linked; }
    QString serverRoot() const override { return root; }
    void setServerRoot(const QString &name) override {
        QString cleaned = name;
        cleaned.remove(QLatin1Char('\\'));
        cleaned.remove(QLatin1Char(';'));
        root = QLatin1Char('/') + cleaned;
    }
    bool authorize(platform::Error *) override {
        ++authorizations;
        return true;
    }
    void unlinkAndResetClients() override { ++clientResets; }
    void unlink(bool reset) override {
        unlinks.append(reset);
        linked = false;
    }
    void beginFullSync(shell::WindowHost *) override { ++fullSyncs; }
};

QStringList labels(platform::TableView *table, int section) {
    QStringList result;
    for (int row = 0; row < table->numberOfRowsInSection(section); ++row)
        result.append(table->cellForRowAtIndexPath({section, row})->textLabel()->text());
    return result;
}

QLineEdit *fieldAt(platform::TableView *table, const platform::IndexPath &path) {
    auto *cell = static_cast<IFControlTableViewCell *>(table->cellForRowAtIndexPath(path));
    return qobject_cast<QLineEdit *>(cell->view());
}

void saveScreenshot(QWidget *view, const QString &name) {
    const QString folder =
        qEnvironmentVariable("KELVORA_BUILD_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    QVERIFY(view->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

} // namespace

// Takes the URLs the settings hand to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

class SettingsScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        platform::Animation::setAnimationsEnabled(false);
        SettingsServices::shared().clear();
        SettingsServices::shared().dropboxAccount = [this]() { return &account; };
        account = FakeDropboxAccount();
    }
    void cleanup() { SettingsServices::shared().clear(); }

    void rootScreenRowsAndClosing();
    void rootScreenMailAndPages();
    void advancedRowsFollowTheDevice_data();
    void advancedRowsFollowTheDevice();
    void passcodeSwitchAsksForANewPasscode();
    void lockOrientationLocksTheSettings();
    void advancedScreenStoresEachRow();
    void newFileExtensionTakesOnlyUsableNames();
    void dropboxScreenBeforeLinking();
    void dropboxScreenLinkedAndUnlink();
    void screenshots_data();
    void screenshots();

private:
    FakeDropboxAccount account;
};

void SettingsScreensTest::rootScreenRowsAndClosing() {
    SettingsFixture app;
    QPointer<MyNavigationController> navigation =
        SettingsViewController::viewControllerForDisplayingSettings();
    QVERIFY(!SettingsViewController::showing());
    app.present(navigation);
    QVERIFY(SettingsViewController::showing());
    auto *screen = qobject_cast<SettingsViewController *>(navigation->topViewController());
    QVERIFY(screen);
    QCOMPARE(navigation->shownTitle(), QStringLiteral("Settings"));
    platform::TableView *table = screen->tableView();
    QCOMPARE(table->numberOfSections(), 3);
    QLineEdit *version = fieldAt(table, {0, 0});
    QCOMPARE(version->text(), shell::ApplicationController::bundleVersion());
    QVERIFY(!version->isEnabled());
    QCOMPARE(labels(table, 1), (QStringList{"Dropbox", "Advanced"}));
    QCOMPARE(labels(table, 2),
             (QStringList{"Email Support", "Kelvora Youtube Videos", "Follow @twitter"}));
    QCOMPARE(screen->userActivity().activityType, QStringLiteral("com.zt.Corvane.openSettings"));

    table->tapRowAtIndexPath({1, 1});
    auto *advanced =
        qobject_cast<AdvancedSettingsViewController *>(navigation->topViewController());
    QVERIFY(advanced);
    QCOMPARE(navigation->shownTitle(), QStringLiteral("Advanced"));
    QCOMPARE(advanced->model(), screen->model());
    QVERIFY(SettingsViewController::showing());
    advanced->setClearDefaultsCaches(true);
    navigation->popViewController(false);

    const double size = app.root()->font().pointSizeF();
    SettingsFixture::defaults().setDouble(shell::FontSizeDefaultsKey, size + 5);
    SettingsFixture::defaults().setBool(shell::NightModeStatusBar, true);
    QAction *close = navigation->rightBarButtonItem(screen);
    QCOMPARE(close->text(), QStringLiteral("Close"));
    close->trigger();
    QTRY_VERIFY(!navigation);
    QVERIFY(!SettingsViewController::showing());
    QCOMPARE(app.application.statusBarStyle(), 1);
    // The windows follow the stored size at once, whichever screen closes.
    QCOMPARE(app.root()->font().pointSizeF(), size + 5);
}

void SettingsScreensTest::rootScreenMailAndPages() {
    SettingsFixture app;
    UrlCatcher catcher;
    for (const char *scheme : {"mailto", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    QPointer<MyNavigationController> navigation =
        SettingsViewController::viewControllerForDisplayingSettings();
    app.present(navigation);
    auto *screen = qobject_cast<SettingsViewController *>(navigation->topViewController());
    for (int row = 0; row < 3; ++row)
        screen->tableView()->tapRowAtIndexPath({2, row});
    QCOMPARE(catcher.urls.size(), 3);
    QCOMPARE(catcher.urls[0].scheme(), QStringLiteral("mailto"));
    QCOMPARE(catcher.urls[0].path(),
             SettingsFixture::defaults().stringForKey(SupportEmailAddressDefaultsKey));
    QCOMPARE(catcher.urls[1].toString(),
             SettingsFixture::defaults().stringForKey(VideoPageURLDefaultsKey));
    QCOMPARE(catcher.urls[2].toString(),
             SettingsFixture::defaults().stringForKey(SocialPageURLDefaultsKey));
    QCOMPARE(navigation->topViewController(), screen); // the settings stay open
    for (const char *scheme : {"mailto", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void SettingsScreensTest::advancedRowsFollowTheDevice_data() {
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QByteArray>("notch");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("biometrics");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("notched phone, Face ID")
        << QByteArray("phone") << QByteArray("1") << QByteArray("17") << QByteArray("faceid") << 400
        << QStringList{"Passcode & Face ID", "Lock Orientation", "System Dark Mode"}
        << QStringList{"Status Bar", "Passcode", "Passcode Timeout"};
    QTest::newRow("phone, Touch ID, system 12")
        << QByteArray("phone") << QByteArray("0") << QByteArray("12") << QByteArray("touchid")
        << 400 << QStringList{"Passcode & Touch ID", "Status Bar"}
        << QStringList{"System Dark Mode", "Passcode"};
    QTest::newRow("pad filling the screen")
        << QByteArray("pad") << QByteArray("0") << QByteArray("17") << QByteArray("none") << 1024
        << QStringList{"Status Bar", "Passcode", "Passcode Timeout"}
        << QStringList{"Lock Orientation"};
    QTest::newRow("pad in split view")
        << QByteArray("pad") << QByteArray("1") << QByteArray("17") << QByteArray("none") << 500
        << QStringList{"Status Bar", "Lock Orientation"} << QStringList{};
}

void SettingsScreensTest::advancedRowsFollowTheDevice() {
    QFETCH(QByteArray, device);
    QFETCH(QByteArray, notch);
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, biometrics);
    QFETCH(int, width);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    qputenv("KELVORA_NOTCH", notch);
    qputenv("KELVORA_BIOMETRICS", biometrics);
    SettingsServices::shared().makeTouchIDSettings = []() {
        return new platform::ViewController();
    };
    {
        SettingsFixture app(device, width);
        qputenv("KELVORA_SYSTEM_VERSION", version);
        QPointer<MyNavigationController> navigation =
            SettingsViewController::viewControllerForDisplayingSettings();
        app.present(navigation);
        auto *root = qobject_cast<SettingsViewController *>(navigation->topViewController());
        root->tableView()->tapRowAtIndexPath({1, 1});
        auto *screen =
            qobject_cast<AdvancedSettingsViewController *>(navigation->topViewController());
        QVERIFY(screen);
        QStringList shown;
        for (int section = 0; section < screen->tableView()->numberOfSections(); ++section)
            shown += labels(screen->tableView(), section);
        for (const QString &label : present)
            QVERIFY2(shown.contains(label), qPrintable(label));
        for (const QString &label : absent)
            QVERIFY2(!shown.contains(label), qPrintable(label));
    }
    qunsetenv("KELVORA_NOTCH");
    qunsetenv("KELVORA_BIOMETRICS");
}

void SettingsScreensTest::passcodeSwitchAsksForANewPasscode() {
    qputenv("KELVORA_BIOMETRICS", "none");
    SettingsFixture app("phone", 400);
    int clears = 0;
    bool held = false;
    QPointer<platform::ViewController> asked;
    QPointer<platform::ViewController> checking;
    std::function<void()> typedTheStoredPasscode;
    SettingsServices &services = SettingsServices::shared();
    services.hasPasscode = [&held]() { return held; };
    services.clearPasscode = [&clears, &held]() {
        ++clears;
        held = false;
    };
    services.makeNewPasscodeViewController = [&asked]() {
        asked = new platform::ViewController();
        return asked.data();
    };
    services.makePasscodeCheckViewController = [&](std::function<void()> checked) {
        checking = new platform::ViewController();
        typedTheStoredPasscode = std::move(checked);
        return checking.data();
    };
    SettingsFixture::defaults().setBool(shell::PasscodeEnableDefaultsKey, true);
    QPointer<platform::NavigationController> navigation =
        AdvancedSettingsViewController::viewControllerForDisplayingADSettings();
    app.present(navigation);
    // No passcode is held: the switch is turned off on appearance.
    QVERIFY(!SettingsFixture::defaults().boolForKey(shell::PasscodeEnableDefaultsKey));
    auto *screen = qobject_cast<AdvancedSettingsViewController *>(navigation->topViewController());
    platform::TableView *table = screen->tableView();
    const int row = labels(table, 0).indexOf(QStringLiteral("Passcode"));
    auto passcodeSwitch = [table, row]() {
        auto *cell = static_cast<IFControlTableViewCell *>(table->cellForRowAtIndexPath({0, row}));
        return qobject_cast<platform::Switch *>(cell->view());
    };
    // Nothing stored: on asks for a new passcode at once.
    passcodeSwitch()->click();
    QCOMPARE(clears, 0);
    QVERIFY(asked);
    QVERIFY(!checking);
    QCOMPARE(navigation->topViewController(), asked.data());
    QVERIFY(passcodeSwitch()->isOn()); // the rows were built again
    held = true;                       // the user chose one
    delete navigation->popViewController(false);
    QVERIFY(passcodeSwitch()->isOn());

    // A stored passcode: off asks for it first, and until it is typed nothing changes.
    passcodeSwitch()->click();
    QVERIFY(checking);
    QCOMPARE(navigation->topViewController(), checking.data());
    QCOMPARE(clears, 0);
    QVERIFY(held);
    QVERIFY(SettingsFixture::defaults().boolForKey(shell::PasscodeEnableDefaultsKey));
    QVERIFY(passcodeSwitch()->isOn());
    // Gone back without it (Cancel): the passcode stays.
    delete navigation->popViewController(false);
    QVERIFY(held);
    QVERIFY(passcodeSwitch()->isOn());

    passcodeSwitch()->click();
    QVERIFY(typedTheStoredPasscode);
    delete navigation->popViewController(false);
    typedTheStoredPasscode();
    QCOMPARE(clears, 1);
    QVERIFY(!held);
    QVERIFY(!SettingsFixture::defaults().boolForKey(shell::PasscodeEnableDefaultsKey));
    QVERIFY(!passcodeSwitch()->isOn());
    qunsetenv("KELVORA_BIOMETRICS");
}

void SettingsScreensTest::lockOrientationLocksTheSettings() {
    SettingsFixture app("phone", 400);
    QPointer<MyNavigationController> navigation =
        SettingsViewController::viewControllerForDisplayingSettings();
    app.present(navigation);
    auto *root = qobject_cast<SettingsViewController *>(navigation->topViewController());
    root->tableView()->tapRowAtIndexPath({1, 1});
    auto *screen = qobject_cast<AdvancedSettingsViewController *>(navigation->topViewController());
    platform::TableView *table = screen->tableView();
    const int row = labels(table, 2).indexOf(QStringLiteral("Lock Orientation"));
    auto *cell = static_cast<IFControlTableViewCell *>(table->cellForRowAtIndexPath({2, row}));
    auto *lock = qobject_cast<platform::Switch *>(cell->view());
    QCOMPARE(MyNavigationController::supportedInterfaceOrientations(), 30);
    lock->click();
    QCOMPARE(SettingsFixture::defaults().integerForKey(shell::LockedOrientationDefaultsKey),
             int(platform::Application::Orientation::Portrait));
    QCOMPARE(MyNavigationController::supportedInterfaceOrientations(), 2);
    QVERIFY(screen->clearDefaultsCaches());
    lock->click();
    QVERIFY(!SettingsFixture::defaults().boolForKey(shell::LockOrientationDefaultsKey));
    QCOMPARE(MyNavigationController::supportedInterfaceOrientations(), 30);
}

void SettingsScreensTest::advancedScreenStoresEachRow() {
    qputenv("KELVORA_BIOMETRICS", "none");
    SettingsFixture app("phone", 400);
    QPointer<platform::NavigationController> navigation =
        AdvancedSettingsViewController::viewControllerForDisplayingADSettings();
    app.present(navigation);
    auto *screen = qobject_cast<AdvancedSettingsViewController *>(navigation->topViewController());
    platform::TableView *table = screen->tableView();
    // Qt's text views offer no autocorrection, so there is no switch for it.
    QCOMPARE(labels(table, 0), (QStringList{"Sort By", "Sort Folders", "Browser Style", "Passcode",
                                            "Passcode Timeout"}));
    QVERIFY(labels(table, 2).contains(QStringLiteral("Lock Orientation")));
    QVERIFY(!SettingsViewController::showing());

    table->tapRowAtIndexPath({0, 0});
    auto *list = qobject_cast<IFChoiceTableViewController *>(navigation->topViewController());
    QVERIFY(list);
    QCOMPARE(list->choices.last(), QStringLiteral("Modified \u2193"));
    list->tableView()->tapRowAtIndexPath({0, 3});
    QCOMPARE(SettingsFixture::defaults().integerForKey(shell::SortByDefaultsKey), 3);
    QCOMPARE(app.root()->sortBy(), 3);
    delete navigation->popViewController(false);

    const int detect = labels(table, 1).indexOf(QStringLiteral("Detect Links"));
    auto *cell = static_cast<IFControlTableViewCell *>(table->cellForRowAtIndexPath({1, detect}));
    qobject_cast<platform::Switch *>(cell->view())->click();
    QVERIFY(SettingsFixture::defaults().boolForKey(shell::DetectLinksDefaultsKey));
    QVERIFY(app.root()->detectLinks());
    qunsetenv("KELVORA_BIOMETRICS");
}

void SettingsScreensTest::newFileExtensionTakesOnlyUsableNames() {
    SettingsFixture app("phone", 400);
    QPointer<platform::NavigationController> navigation =
        AdvancedSettingsViewController::viewControllerForDisplayingADSettings();
    app.present(navigation);
    auto *screen = qobject_cast<AdvancedSettingsViewController *>(navigation->topViewController());
    platform::TableView *table = screen->tableView();
    const int row = labels(table, 2).indexOf(QStringLiteral("New File Extension"));
    QLineEdit *field = fieldAt(table, {2, row});
    QCOMPARE(field->text(), QStringLiteral("txt"));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("md"));
    QCOMPARE(SettingsFixture::defaults().stringForKey(shell::TextFileDefaultExtensionDefaultsAKey),
             QStringLiteral("md"));
    QCOMPARE(PathController::defaultTextFileType(), QStringLiteral("md"));
    QVERIFY(PathController::textFileTypes().contains(QStringLiteral("m")));
    QVERIFY(PathController::textFileTypes().contains(QStringLiteral("md")));
    QTest::keyClicks(field, QStringLiteral("/.."));
    QCOMPARE(SettingsFixture::defaults().stringForKey(shell::TextFileDefaultExtensionDefaultsAKey),
             QStringLiteral("md"));
    QCOMPARE(PathController::defaultTextFileType(), QStringLiteral("md"));
    // Emptied by the user: no extension is no name, the last usable one stays.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(field->text().isEmpty());
    QCOMPARE(SettingsFixture::defaults().stringForKey(shell::TextFileDefaultExtensionDefaultsAKey),
             QStringLiteral("md"));
    QCOMPARE(PathController::defaultTextFileType(), QStringLiteral("md"));
}

void SettingsScreensTest::dropboxScreenBeforeLinking() {
    SettingsFixture app;
    SettingsFixture::defaults().setString(ServerRootDefaultsKey, QStringLiteral("/Pennrow"));
    QPointer<MyNavigationController> navigation =
        SettingsViewController::viewControllerForDisplayingSettings();
    app.present(navigation);
    auto *root = qobject_cast<SettingsViewController *>(navigation->topViewController());
    root->tableView()->tapRowAtIndexPath({1, 0});
    auto *screen = qobject_cast<DropboxSettingsViewController *>(navigation->topViewController());
    QVERIFY(screen);
    QCOMPARE(navigation->shownTitle(), QStringLiteral("Dropbox"));
    platform::TableView *table = screen->tableView();
    QCOMPARE(labels(table, 0), (QStringList{"Link Folder", "Sync File Types"}));
    QCOMPARE(labels(table, 1), QStringList{"Link to Dropbox Account"});
    QVERIFY(table->footerText(1).startsWith(QStringLiteral("Dropbox is software")));
    QVERIFY(!navigation->isToolbarHidden());
    QCOMPARE(navigation->toolbarItems(screen).first()->text(), QStringLiteral("Sync All Now"));
    navigation->toolbarItems(screen).first()->trigger();
    QCOMPARE(account.fullSyncs, 1);
    QCOMPARE(navigation->rightBarButtonItem(screen)->text(), QStringLiteral("Done"));

    QLineEdit *folder = fieldAt(table, {0, 0});
    folder->selectAll();
    QTest::keyClicks(folder, QStringLiteral("No;te\\s"));
    QCOMPARE(SettingsFixture::defaults().stringForKey(ServerRootDefaultsKey),
             QStringLiteral("/Notes"));
    QCOMPARE(folder->text(), QStringLiteral("No;te\\s"));

    QLineEdit *types = fieldAt(table, {0, 1});
    types->selectAll();
    QTest::keyClicks(types, QStringLiteral("TXT, md"));
    QCOMPARE(SettingsFixture::defaults().stringForKey(TextFileExtensionsDefaultsKey),
             QStringLiteral("md,txt"));
    QCOMPARE(types->text(), QStringLiteral("TXT, md"));

    table->tapRowAtIndexPath({1, 0});
    QCOMPARE(account.authorizations, 1);
    account.linked = true;
    platform::NotificationCenter::defaultCenter().post(shell::DropboxLoginSuccessNotification);
    QCOMPARE(labels(table, 0), (QStringList{"Dropbox Status", "Sync Automatically"}));
    QCOMPARE(navigation->topViewController(), screen);
}

void SettingsScreensTest::dropboxScreenLinkedAndUnlink() {
    SettingsFixture app;
    PathController::textFileTypes(); // the store registers its settings at its first use
    account.linked = true;
    SettingsFixture::defaults().setString(ServerRootDefaultsKey, QStringLiteral("/Pennrow"));
    auto *screen = new DropboxSettingsViewController;
    screen->setModel(std::make_shared<IFPreferencesModel>());
    QPointer<platform::NavigationController> navigation =
        new platform::NavigationController(screen);
    app.present(navigation);
    platform::TableView *table = screen->tableView();
    QCOMPARE(labels(table, 1), QStringList{"Unlink from Dropbox Account"});
    QCOMPARE(table->footerText(1),
             QStringLiteral("Unlink to change which file types are synced and which Dropbox "
                            "folder is linked."));
    auto *automatic = static_cast<IFControlTableViewCell *>(table->cellForRowAtIndexPath({0, 1}));
    QVERIFY(qobject_cast<platform::Switch *>(automatic->view())->isOn());
    qobject_cast<platform::Switch *>(automatic->view())->click();
    QVERIFY(!SettingsFixture::defaults().boolForKey(SyncAutomaticallyDefaultsKey));

    // An edit of the folder that reaches the screen while linked is put back.
    QLineEdit field;
    field.setText(QStringLiteral("Other"));
    SettingsFixture::defaults().setString(ServerRootDefaultsKey, QStringLiteral("Other"));
    screen->dropboxFolderFieldUpdated(&field);
    QCOMPARE(SettingsFixture::defaults().stringForKey(ServerRootDefaultsKey),
             QStringLiteral("/Pennrow"));
    QCOMPARE(field.text(), QStringLiteral("/Pennrow"));
    QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
    QVERIFY(platform::Alert::visibleAlerts().first()->message().startsWith(
        QStringLiteral("The link folder can only be changed before linking")));
    QVERIFY(platform::Alert::visibleAlerts().first()->pressButton(QStringLiteral("OK")));

    table->tapRowAtIndexPath({1, 0});
    QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
    platform::Alert *alert = platform::Alert::visibleAlerts().first();
    QCOMPARE(alert->alertTitle(), QStringLiteral("Unlink Dropbox?"));
    QCOMPARE(alert->actionTitles(), (QStringList{"Cancel", "Unlink"}));
    QVERIFY(alert->pressButton(QStringLiteral("Cancel")));
    QVERIFY(account.unlinks.isEmpty());
    table->tapRowAtIndexPath({1, 0});
    QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
    QVERIFY(platform::Alert::visibleAlerts().first()->pressButton(QStringLiteral("Unlink")));
    QCOMPARE(account.clientResets, 1);
    QCOMPARE(account.unlinks, QList<bool>{true});
    QCOMPARE(labels(table, 0), (QStringList{"Link Folder", "Sync File Types"}));
}

void SettingsScreensTest::screenshots_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("dark");
    for (const char *screen : {"root", "advanced", "dropbox"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 light").arg(screen)))
            << QString::fromLatin1(screen) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 dark").arg(screen)))
            << QString::fromLatin1(screen) << true;
    }
}

void SettingsScreensTest::screenshots() {
    QFETCH(QString, screen);
    QFETCH(bool, dark);
    SettingsFixture app("pad", 800);
    PathController::textFileTypes(); // the store registers its settings at its first use
    CurrentAppearance::setAppearance(dark ? CurrentAppearance::Appearance::Dark
                                          : CurrentAppearance::Appearance::Light);
    QPointer<MyNavigationController> navigation =
        SettingsViewController::viewControllerForDisplayingSettings();
    app.present(navigation);
    auto *root = qobject_cast<SettingsViewController *>(navigation->topViewController());
    if (screen == QLatin1String("advanced"))
        root->tableView()->tapRowAtIndexPath({1, 1});
    else if (screen == QLatin1String("dropbox"))
        root->tableView()->tapRowAtIndexPath({1, 0});
    QCoreApplication::processEvents();
    QWidget *view = navigation->view();
    const QColor background = dark ? QColor(0, 0, 0) : QColor(242, 242, 247);
    const QImage image = view->grab().toImage();
    auto *table = static_cast<platform::TableView *>(navigation->topViewController()->view());
    QCOMPARE(table->colors().background, background);
    saveScreenshot(view, QStringLiteral("settings-%1-%2").arg(screen, dark ? "dark" : "light"));
    SettingsFixture::checkTableShown(image, view, table, dark);
    CurrentAppearance::setAppearance(CurrentAppearance::Appearance::Light);
}

QTEST_MAIN(SettingsScreensTest)
#include "tst_settingsscreens.moc"
