#include "settings/SettingsFixture.h"

#include "platform/ui/table/TableViewCell.h"
#include "settings/MyNavigationController.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsViewController.h"
#include "settings/extras/AltIconSettingsViewController.h"
#include "settings/extras/AlternateIcons.h"
#include "settings/extras/DebugSettingsViewController.h"
#include "settings/extras/ExtendedKeyboardSettingsViewController.h"
#include "settings/extras/SettingsScreensWiring.h"
#include "settings/kit/IFChoiceTableViewController.h"
#include "settings/kit/IFControlTableViewCell.h"
#include "settings/kit/IFPreferencesModel.h"
#include "settings/kit/IFTextViewTableView.h"
#include "settings/lock/PasscodeManager.h"
#include "shell/ShellKeys.h"
#include "shell/drawing/CurrentAppearance.h"
#include "shell/support/Logger.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

template <class Screen>
Screen *presentScreen(SettingsFixture &app, QPointer<platform::NavigationController> &navigation) {
    auto *screen = new Screen();
    screen->setModel(std::make_shared<IFPreferencesModel>());
    navigation = new platform::NavigationController(screen);
    app.present(navigation);
    return screen;
}

QLineEdit *keysField(IFGenericTableViewController *screen) {
    auto *cell =
        static_cast<IFControlTableViewCell *>(screen->tableView()->cellForRowAtIndexPath({0, 2}));
    return qobject_cast<QLineEdit *>(cell->view());
}

} // namespace

class ExtraScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyListIsCutToNine_data();
    void keyListIsCutToNine();
    void extendedKeyboardSwitchMarksTheScreen();
    void debugRowsReachTheLogger();
    void iconRowsChangeTheApplicationIcon();
    void wiringLinksTheScreens();
    void screenshots();
};

void ExtraScreensTest::keyListIsCutToNine_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("red");
    QTest::newRow("nine") << "123456789"
                          << "123456789" << false;
    QTest::newRow("ten") << "1234567890"
                         << "123456789" << true;
    QTest::newRow("empty") << ""
                           << "" << false;
    // A character outside the Basic Multilingual Plane is two units and is never cut in half.
    QTest::newRow("pair across the cut")
        << QStringLiteral("12345678\U0001F600") << "12345678" << true;
    QTest::newRow("pair inside") << QStringLiteral("1234567\U0001F600x")
                                 << QStringLiteral("1234567\U0001F600") << true;
}

void ExtraScreensTest::keyListIsCutToNine() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, red);
    SettingsFixture app("phone", 400);
    QPointer<platform::NavigationController> navigation;
    auto *screen = presentScreen<ExtendedKeyboardSettingsViewController>(app, navigation);
    QCOMPARE(screen->tableView()->footerText(0),
             QStringLiteral("Extended keyboard has room for a maximum of 9 characters."));
    QLineEdit *field = keysField(screen);
    QVERIFY(field);
    field->selectAll();
    field->del();
    field->insert(typed);
    if (typed.isEmpty())
        Q_EMIT field->textEdited(QString());
    QCOMPARE(SettingsFixture::defaults().stringForKey(shell::ExtendedKeyboardKeysDefaultsKey),
             stored);
    // The field keeps what was typed.
    QCOMPARE(field->text(), typed);
    QCOMPARE(field->palette().color(QPalette::Text) == QColor(Qt::red), red);
    QVERIFY(screen->clearDefaultsCaches());
}

void ExtraScreensTest::extendedKeyboardSwitchMarksTheScreen() {
    SettingsFixture app("phone", 400);
    QPointer<platform::NavigationController> navigation;
    auto *screen = presentScreen<ExtendedKeyboardSettingsViewController>(app, navigation);
    QStringList labels;
    for (int row = 0; row < 3; ++row)
        labels.append(screen->tableView()->cellForRowAtIndexPath({0, row})->textLabel()->text());
    QCOMPARE(labels, (QStringList{"Extended Keyboard", "Extended Keyboard Font",
                                  "Extended Keyboard Keys"}));
    screen->extendedKeyboardChanged(nullptr);
    QVERIFY(screen->clearDefaultsCaches());
    auto *application = platform::Application::shared();
    SettingsFixture::defaults().setBool(shell::NightModeStatusBar, true);
    QCOMPARE(navigation->rightBarButtonItem(screen)->text(), QStringLiteral("Close"));
    navigation->rightBarButtonItem(screen)->trigger();
    QTRY_VERIFY(!navigation);
    QCOMPARE(application->statusBarStyle(), 1);
}

void ExtraScreensTest::debugRowsReachTheLogger() {
    SettingsFixture app("phone", 400);
    QPointer<platform::NavigationController> navigation;
    auto *screen = presentScreen<DebugSettingsViewController>(app, navigation);
    QCOMPARE(screen->tableView()->numberOfSections(), 2);
    screen->tableView()->tapRowAtIndexPath({0, 0});
    auto *choices = qobject_cast<IFChoiceTableViewController *>(navigation->topViewController());
    QVERIFY(choices);
    // Pick "Error" in the choice list.
    choices->tableView()->tapRowAtIndexPath({0, 3});
    QCOMPARE(SettingsFixture::defaults().integerForKey(LogLevelDefaultsKey), 3);
    QCOMPARE(Logger::sharedInstance().logLevel(), quint64(3));
    QVERIFY(!Logger::sharedInstance().shouldLog(Logger::LevelWarn));
    delete navigation->popViewController(false);
    QCoreApplication::processEvents();
    auto *cell =
        static_cast<IFControlTableViewCell *>(screen->tableView()->cellForRowAtIndexPath({0, 1}));
    qobject_cast<QAbstractButton *>(cell->view())->click();
    QVERIFY(!Logger::sharedInstance().logLocation());
    Logger::sharedInstance().setLogLevel(2);
    Logger::sharedInstance().setLogLocation(true);
    // Closing leaves the status bar alone.
    platform::Application::shared()->setStatusBarStyle(0);
    SettingsFixture::defaults().setBool(shell::NightModeStatusBar, true);
    navigation->rightBarButtonItem(screen)->trigger();
    QTRY_VERIFY(!navigation);
    QCOMPARE(platform::Application::shared()->statusBarStyle(), 0);
}

void ExtraScreensTest::iconRowsChangeTheApplicationIcon() {
    SettingsFixture app("phone", 400);
    QPointer<platform::NavigationController> navigation;
    auto *screen = presentScreen<AltIconSettingsViewController>(app, navigation);
    QStringList labels;
    for (int row = 0; row < 3; ++row)
        labels.append(screen->tableView()->cellForRowAtIndexPath({0, row})->textLabel()->text());
    QCOMPARE(labels, (QStringList{"Green", "Orange", "Gold"}));
    screen->tableView()->tapRowAtIndexPath({0, 2});
    QCOMPARE(AlternateIcons::alternateIconName(), QStringLiteral("Icon2"));
    QCOMPARE(QApplication::windowIcon().pixmap(29).toImage().pixel(14, 3),
             AlternateIcons::icon(QStringLiteral("Icon2")).pixmap(29).toImage().pixel(14, 3));
    screen->tableView()->tapRowAtIndexPath({0, 0});
    QVERIFY(AlternateIcons::alternateIconName().isNull());
    QVERIFY(!AlternateIcons::setAlternateIconName(QStringLiteral("Icon9")));
    QVERIFY(AlternateIcons::alternateIconName().isNull());
}

void ExtraScreensTest::wiringLinksTheScreens() {
    SettingsFixture app("pad", 1024);
    SettingsServices::shared().clear();
    SettingsScreensWiring::install();
    QVERIFY(shell::ShellServices::shared().makePasscodeViewController);
    QVERIFY(shell::ShellServices::shared().viewControllerForDisplayingFCSettings);
    // The lock component's splash is the application's own.
    shell::ShellServices::shared().configureLockComponent();
    QVERIFY(!shell::ShellServices::shared().lockComponentHasPasscode());
    std::unique_ptr<platform::ViewController> splash(
        shell::ShellServices::shared().makeLockSplashViewController());
    QVERIFY(splash);
    QCOMPARE(splash->metaObject()->className(), "settings::SampleLockSplashViewController");
    settings::PasscodeManager::sharedPasscodeManager().setPasscode(QStringLiteral("1234"));
    QVERIFY(SettingsServices::shared().hasPasscode());
    SettingsServices::shared().clearPasscode();
    QVERIFY(!shell::ShellServices::shared().hasPasscode());
    auto *navigation = SettingsViewController::viewControllerForDisplayingSettings();
    app.present(navigation);
    auto *root = qobject_cast<IFGenericTableViewController *>(navigation->topViewController());
    QVERIFY(root);
    QStringList labels;
    for (int row = 0; row < root->tableView()->numberOfRowsInSection(1); ++row)
        labels.append(root->tableView()->cellForRowAtIndexPath({1, row})->textLabel()->text());
    QVERIFY(labels.contains(QStringLiteral("Fonts & Colors")));
    QVERIFY(labels.contains(QStringLiteral("Change App Icon")));
    SettingsServices::shared().clear();
}

void ExtraScreensTest::screenshots() {
    SettingsFixture app("pad", 1024);
    const QString folder =
        QDir(qEnvironmentVariable("KELVORA_BUILD_DIR", QDir::tempPath())).filePath("screenshots");
    QVERIFY(QDir().mkpath(folder));
    for (const bool dark : {false, true}) {
        CurrentAppearance::setAppearance(dark ? platform::Device::Appearance::Dark
                                              : platform::Device::Appearance::Light);
        QPointer<platform::NavigationController> navigation;
        auto *keyboard = presentScreen<ExtendedKeyboardSettingsViewController>(app, navigation);
        QCoreApplication::processEvents();
        QImage shot = app.window()->grab().toImage();
        QVERIFY(
            shot.save(QDir(folder).filePath(dark ? QStringLiteral("extended-keyboard-dark.png")
                                                 : QStringLiteral("extended-keyboard-light.png"))));
        SettingsFixture::checkTableShown(shot, app.window(), keyboard->tableView(), dark);
        navigation->dismissViewController(false);
        QPointer<platform::NavigationController> icons;
        auto *iconScreen = presentScreen<AltIconSettingsViewController>(app, icons);
        QCoreApplication::processEvents();
        shot = app.window()->grab().toImage();
        QVERIFY(shot.save(QDir(folder).filePath(dark ? QStringLiteral("app-icon-dark.png")
                                                     : QStringLiteral("app-icon-light.png"))));
        SettingsFixture::checkTableShown(shot, app.window(), iconScreen->tableView(), dark);
        icons->dismissViewController(false);
    }
    CurrentAppearance::setAppearance(platform::Device::Appearance::Light);
}

QTEST_MAIN(ExtraScreensTest)
#include "tst_extrascreens.moc"
