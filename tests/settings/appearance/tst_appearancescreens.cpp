#include "settings/SettingsFixture.h"

#include "components/controls/UpDownControl.h"
#include "platform/gui/DefaultsColor.h"
#include "platform/ui/table/TableViewCell.h"
#include "settings/appearance/ColorModeSettingsViewController.h"
#include "settings/appearance/DarkModeSettingsViewController.h"
#include "settings/appearance/FontAndColorSettingsViewController.h"
#include "settings/appearance/FontFaceListController.h"
#include "settings/appearance/FontFamilyListController.h"
#include "settings/appearance/HexColorView.h"
#include "settings/appearance/HexColorViewController.h"
#include "settings/appearance/MyFCNavigationController.h"
#include "settings/appearance/NormalModeSettingsViewController.h"
#include "settings/kit/IFControlTableViewCell.h"
#include "settings/kit/IFLinkCellController.h"
#include "settings/kit/IFPreferencesModel.h"
#include "settings/kit/IFTextViewTableView.h"
#include "shell/ShellKeys.h"
#include "shell/drawing/CurrentAppearance.h"
#include "shell/drawing/FontNames.h"

#include <QAction>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScopeGuard>

using platform::IndexPath;

namespace {

QStringList rowLabels(IFGenericTableViewController *screen, int section) {
    QStringList labels;
    platform::TableView *table = screen->tableView();
    for (int row = 0; row < table->numberOfRowsInSection(section); ++row)
        labels.append(table->cellForRowAtIndexPath({section, row})->textLabel()->text());
    return labels;
}

// The window's picture, also saved as name.png in the screenshots folder.
QImage screenshot(QWidget *window, const QString &name) {
    const QString folder =
        QDir(qEnvironmentVariable("KELVORA_BUILD_DIR", QDir::tempPath())).filePath("screenshots");
    QDir().mkpath(folder);
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    return shot;
}

// Where the row titled title lies in window (empty when no such row is shown).
QRect rowPlace(QWidget *window, const QString &title) {
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text() == title && label->isVisible() && label->parentWidget())
            return QRect(label->parentWidget()->mapTo(window, QPoint(0, 0)),
                         label->parentWidget()->size());
    }
    return {};
}

// The Fonts & Colors screen opened on its own over app's root (null when it does not show).
FontAndColorSettingsViewController *presentFontsAndColors(SettingsFixture &app) {
    MyFCNavigationController *navigation =
        FontAndColorSettingsViewController::viewControllerForDisplayingFCSettings();
    app.present(navigation);
    return qobject_cast<FontAndColorSettingsViewController *>(navigation->topViewController());
}

// The stepper of a row of the Fonts & Colors screen's first group (null when it has none).
UpDownControl *stepperInRow(FontAndColorSettingsViewController *screen, int row) {
    auto *cell =
        static_cast<IFControlTableViewCell *>(screen->tableView()->cellForRowAtIndexPath({0, row}));
    return qobject_cast<UpDownControl *>(cell->view());
}

// A family with at least two faces whose names the font lists can give back.
QString familyWithFaces() {
    for (const QString &family : QFontDatabase::families()) {
        const QStringList styles = QFontDatabase::styles(family);
        if (styles.size() > 1 && !family.contains(QLatin1Char('-')))
            return family;
    }
    return {};
}

} // namespace

class AppearanceScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { settings::HexColorViewController::registerWithColorWheelFactory(); }

    void rowsFollowTheSystemVersion_data();
    void rowsFollowTheSystemVersion();
    void sizeChangesMarkTheScreen();
    void spacingAndMarginShowTheirFigures_data();
    void spacingAndMarginShowTheirFigures();
    void colourRowOpensTheWheelAndStoresEveryChange();
    void colourScreensListTheirRows_data();
    void colourScreensListTheirRows();
    void familyAndFacePicksStoreTheFontName();
    void screenOpenedOnItsOwnHasNoTitle();
    void screenshots_data();
    void screenshots();
};

void AppearanceScreensTest::rowsFollowTheSystemVersion_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("linedPaper");
    QTest::addColumn<bool>("darkMode");
    QTest::addColumn<QList<QStringList>>("groups");
    QTest::addColumn<QStringList>("footers");
    const QStringList font{"Font", "Font Size", "Line Spacing", "Margin"};
    const QStringList last{"Interface Tint", "Tint Document Browser", "Block Cursor"};
    QTest::newRow("12 without lined paper")
        << QByteArray("12") << false << true
        << QList<QStringList>{font, {"Text Color", "Background Color", "Tint Color"}, last}
        << QStringList{"", "Tint Color = Cursor, Text Selection Color", ""};
    QTest::newRow("12 with lined paper")
        << QByteArray("12") << true << true
        << QList<QStringList>{font,
                              {"Text Color", "Background Color", "Line Color", "Tint Color"},
                              last}
        << QStringList{"", "Tint Color = Cursor, Text Selection Color", ""};
    QTest::newRow("17 following dark mode")
        << QByteArray("17") << false << true
        << QList<QStringList>{font, {"Dark Mode Colors"}, {"Normal/ Light Mode Colors"}, last}
        << QStringList{"", "Colors for System Dark Mode", "Colors for Normal/ Light Mode", ""};
    QTest::newRow("17 without dark mode")
        << QByteArray("17") << false << false
        << QList<QStringList>{font, {}, {"Normal/ Light Mode Colors"}, last}
        << QStringList{"", "", "Colors for Normal/ Light Mode", ""};
}

void AppearanceScreensTest::rowsFollowTheSystemVersion() {
    QFETCH(QByteArray, version);
    QFETCH(bool, linedPaper);
    QFETCH(bool, darkMode);
    QFETCH(QList<QStringList>, groups);
    QFETCH(QStringList, footers);
    SettingsFixture app("phone", 400);
    qputenv("KELVORA_SYSTEM_VERSION", version);
    SettingsFixture::defaults().setBool(shell::EnableLinedPaperKey, linedPaper);
    SettingsFixture::defaults().setBool(shell::SystemDarkModeOption, darkMode);
    MyFCNavigationController *navigation =
        FontAndColorSettingsViewController::viewControllerForDisplayingFCSettings();
    app.present(navigation);
    auto *screen =
        qobject_cast<FontAndColorSettingsViewController *>(navigation->topViewController());
    QVERIFY(screen);
    QCOMPARE(screen->tableView()->numberOfSections(), groups.size());
    for (int section = 0; section < groups.size(); ++section) {
        QCOMPARE(rowLabels(screen, section), groups.at(section));
        QCOMPARE(screen->tableView()->footerText(section), footers.at(section));
        QCOMPARE(screen->tableView()->headerText(section), QString());
    }
    QCOMPARE(navigation->rightBarButtonItem(screen)->text(), QStringLiteral("Close"));
    QCOMPARE(screen->userActivity().activityType, QStringLiteral("com.zt.Corvane.openFCSettings"));
    // Opened on its own, the screen has no title.
    QCOMPARE(screen->title(), QString());
    // Switching lined paper on later does not change the rows already built.
    SettingsFixture::defaults().setBool(shell::EnableLinedPaperKey, !linedPaper);
    screen->tableView()->reloadData();
    QCOMPARE(rowLabels(screen, 1), groups.at(1));
}

void AppearanceScreensTest::sizeChangesMarkTheScreen() {
    SettingsFixture app("phone", 400);
    QPointer<MyFCNavigationController> navigation =
        FontAndColorSettingsViewController::viewControllerForDisplayingFCSettings();
    app.present(navigation);
    auto *screen =
        qobject_cast<FontAndColorSettingsViewController *>(navigation->topViewController());
    const double size = app.root()->font().pointSizeF();
    UpDownControl *stepper = stepperInRow(screen, 1);
    QVERIFY(stepper);
    QCOMPARE(stepper->minimumAllowedValue(), 8.0);
    QCOMPARE(stepper->maximumAllowedValue(), 40.0);
    QCOMPARE(stepper->units(), QStringLiteral("pt"));
    stepper->stepUp();
    QCOMPARE(SettingsFixture::defaults().doubleForKey(shell::FontSizeDefaultsKey), size + 1);
    QVERIFY(screen->clearDefaultsCaches());
    // Every window shows the new size at once, before the screen closes.
    QCOMPARE(app.root()->font().pointSizeF(), size + 1);
    navigation->rightBarButtonItem(screen)->trigger();
    QTRY_VERIFY(!navigation);
    QCOMPARE(app.root()->font().pointSizeF(), size + 1);

    // Margin steps by two within its range.
    QPointer<MyFCNavigationController> again =
        FontAndColorSettingsViewController::viewControllerForDisplayingFCSettings();
    app.present(again);
    auto *second = qobject_cast<FontAndColorSettingsViewController *>(again->topViewController());
    UpDownControl *margin = stepperInRow(second, 3);
    QVERIFY(margin);
    QCOMPARE(margin->stepValue(), 2.0);
    QCOMPARE(margin->minimumAllowedValue(), 4.0);
    QCOMPARE(margin->maximumAllowedValue(), 200.0);
}

void AppearanceScreensTest::spacingAndMarginShowTheirFigures_data() {
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<int>("row");
    QTest::addColumn<QVariant>("stored"); // none: the registered default
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("shownAfterAStep");
    const QVariant registered;
    QTest::newRow("line spacing, a pad's default") << QByteArray("pad") << 2 << registered << "10.3"
                                                   << "11.3";
    QTest::newRow("line spacing, a phone's default")
        << QByteArray("phone") << 2 << registered << "5.1"
        << "6.1";
    QTest::newRow("line spacing, as a step stored it")
        << QByteArray("pad") << 2 << QVariant(double(12.3f)) << "12.3"
        << "13.3";
    QTest::newRow("line spacing, thousandths")
        << QByteArray("pad") << 2 << QVariant(7.125) << "7.125"
        << "8.125";
    QTest::newRow("line spacing, whole") << QByteArray("pad") << 2 << QVariant(49.0) << "49"
                                         << "50";
    QTest::newRow("margin, a pad's default") << QByteArray("pad") << 3 << registered << "50"
                                             << "52";
}

// The Line Spacing and Margin rows write their figures as a decimal number formatter does: the
// few decimals the value has, never a tail of zeros, before and after a step.
void AppearanceScreensTest::spacingAndMarginShowTheirFigures() {
    QFETCH(QByteArray, device);
    QFETCH(int, row);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QFETCH(QString, shownAfterAStep);
    const QLocale before;
    const auto restoreLocale = qScopeGuard([&before] { QLocale::setDefault(before); });
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SettingsFixture app(device, 1024);
    const QString key =
        row == 2 ? shell::LineHeightMultipleDefaultsKey : shell::SpaceMarginMultipleDefaultsKey;
    if (stored.isValid())
        SettingsFixture::defaults().setDouble(key, stored.toDouble());
    FontAndColorSettingsViewController *screen = presentFontsAndColors(app);
    QVERIFY(screen);
    UpDownControl *stepper = stepperInRow(screen, row);
    QVERIFY(stepper);
    QCOMPARE(stepper->valueText(), shown);
    stepper->stepUp();
    QCOMPARE(stepper->valueText(), shownAfterAStep);
}

void AppearanceScreensTest::colourRowOpensTheWheelAndStoresEveryChange() {
    SettingsFixture app("phone", 400);
    SettingsFixture::defaults().setBool(shell::EnableLinedPaperKey, false);
    auto *light = new NormalModeSettingsViewController();
    light->setModel(std::make_shared<IFPreferencesModel>());
    QPointer<platform::NavigationController> navigation = new platform::NavigationController(light);
    app.present(navigation);
    const QColor paper = app.root()->paperColor();
    const QColor ink = app.root()->inkColor();
    // "Background Color" is the first row of the second group.
    light->tableView()->tapRowAtIndexPath({1, 0});
    auto *wheelScreen =
        qobject_cast<settings::HexColorViewController *>(navigation->topViewController());
    QVERIFY(wheelScreen);
    QCOMPARE(wheelScreen->title(), QStringLiteral("Background Color"));
    QCOMPARE(navigation->rightBarButtonItem(wheelScreen)->text(), QStringLiteral("Close"));
    settings::HexColorView *wheel = wheelScreen->wheelView();
    QVERIFY(wheel);
    // Opening writes nothing; row 0 of its group starts as the preview's text colour.
    QVERIFY(!SettingsFixture::defaults().hasStoredValue(shell::PaperColorDefaultsKey));
    QCOMPARE(wheel->previewTextColor().rgb(), paper.rgb());
    QCOMPARE(wheel->previewBackgroundColor().rgb(), paper.rgb());

    const QRect map = wheel->hueImage()->geometry();
    QStringList stored;
    for (int step = 1; step <= 3; ++step) {
        wheel->handleTouchEvent(map.topLeft() + QPoint(step * 30, step * 20));
        stored.append(SettingsFixture::defaults().stringForKey(shell::PaperColorDefaultsKey));
    }
    wheel->endTouch();
    QCOMPARE(stored.removeDuplicates(), 0);
    const QColor last = platform::parseColor(stored.last());
    QCOMPARE(last.rgb(), wheel->color().rgb());
    QCOMPARE(last.alpha(), 255);
    // After a change the preview shows the colour behind the ink.
    QCOMPARE(wheel->previewBackgroundColor().rgb(), wheel->color().rgb());
    QCOMPARE(wheel->previewTextColor().rgb(), ink.rgb());
    QVERIFY(light->clearDefaultsCaches());

    // The wheel's Close closes the settings through the colour screen, which re-themes.
    navigation->rightBarButtonItem(wheelScreen)->trigger();
    QTRY_VERIFY(!navigation);
    QCOMPARE(app.root()->paperColor().rgb(), last.rgb());
}

void AppearanceScreensTest::colourScreensListTheirRows_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("linedPaper");
    QTest::addColumn<QStringList>("second");
    QTest::newRow("light") << false << false << QStringList{"Background Color", "Tint Color"};
    QTest::newRow("dark, lined paper")
        << true << true << QStringList{"Background Color", "Tint Color", "Line Color"};
}

void AppearanceScreensTest::colourScreensListTheirRows() {
    QFETCH(bool, dark);
    QFETCH(bool, linedPaper);
    QFETCH(QStringList, second);
    SettingsFixture app("phone", 400);
    SettingsFixture::defaults().setBool(shell::EnableLinedPaperKey, linedPaper);
    ColorModeSettingsViewController *screen =
        dark ? static_cast<ColorModeSettingsViewController *>(new DarkModeSettingsViewController)
             : new NormalModeSettingsViewController;
    screen->setModel(std::make_shared<IFPreferencesModel>());
    auto *navigation = new platform::NavigationController(screen);
    app.present(navigation);
    QCOMPARE(rowLabels(screen, 0), QStringList{"Text Color"});
    QCOMPARE(rowLabels(screen, 1), second);
    QCOMPARE(screen->tableView()->footerText(0), QString());
    QCOMPARE(screen->tableView()->footerText(1),
             QStringLiteral("Tint Color == Cursor, Text Selection Color"));
    if (dark) {
        // The registered dark text colour is pure green.
        screen->tableView()->tapRowAtIndexPath({0, 0});
        auto *wheelScreen =
            qobject_cast<settings::HexColorViewController *>(navigation->topViewController());
        QCOMPARE(wheelScreen->wheelView()->rgbTextField()->text(), QStringLiteral("00FF00"));
    }
}

void AppearanceScreensTest::familyAndFacePicksStoreTheFontName() {
    const QString family = familyWithFaces();
    // scripts/bootstrap installs one (DejaVu Sans).
    QVERIFY2(!family.isEmpty(), "no installed font family with several faces");
    SettingsFixture app("phone", 400);
    QPointer<MyFCNavigationController> navigation =
        FontAndColorSettingsViewController::viewControllerForDisplayingFCSettings();
    app.present(navigation);
    auto *screen =
        qobject_cast<FontAndColorSettingsViewController *>(navigation->topViewController());
    screen->tableView()->tapRowAtIndexPath({0, 0});
    auto *families =
        qobject_cast<settings::FontFamilyListController *>(navigation->topViewController());
    QVERIFY(families);
    QCOMPARE(navigation->shownTitle(), QStringLiteral("Font"));
    // Sorted without regard to case.
    const QStringList names = families->fontFamilyNames();
    for (int i = 1; i < names.size(); ++i)
        QVERIFY(names.at(i - 1).compare(names.at(i), Qt::CaseInsensitive) <= 0);

    const int familyRow = int(names.indexOf(family));
    families->didSelectRow(familyRow);
    QCOMPARE(SettingsFixture::defaults().stringForKey(shell::FontNameDefaultsKey), family);
    QCOMPARE(screen->linkCell()->choice(), family);
    QCOMPARE(families->checkedRow(), familyRow);
    QVERIFY(screen->clearDefaultsCaches());

    families->accessoryButtonTappedForRow(familyRow);
    auto *faces = qobject_cast<settings::FontFaceListController *>(navigation->topViewController());
    QVERIFY(faces);
    QCOMPARE(faces->fontNames().size(), QFontDatabase::styles(family).size());
    const QString face = faces->fontNames().last();
    faces->didSelectRow(int(faces->fontNames().size()) - 1);
    QCOMPARE(SettingsFixture::defaults().stringForKey(shell::FontNameDefaultsKey), face);
    QCOMPARE(faces->checkedRow(), int(faces->fontNames().size()) - 1);
    // The family list marks the family of the picked face.
    QCOMPARE(families->checkedRow(), familyRow);
    // The stored name gives the face back, at the stored size.
    app.root()->clearDefaultsCaches(false);
    QCOMPARE(FontNames::fontName(app.root()->font()), face);
    // The face list's Close closes the settings without re-theming.
    const QFont before = app.root()->font();
    navigation->rightBarButtonItem(faces)->trigger();
    QTRY_VERIFY(!navigation);
    QCOMPARE(app.root()->font(), before);
}

void AppearanceScreensTest::screenOpenedOnItsOwnHasNoTitle() {
    SettingsFixture app("pad", 1024);
    QPointer<MyFCNavigationController> navigation =
        FontAndColorSettingsViewController::viewControllerForDisplayingFCSettings();
    app.present(navigation);
    QVERIFY(qobject_cast<FontAndColorSettingsViewController *>(navigation->topViewController()));
    QCOMPARE(navigation->shownTitle(), QString());

    QCOMPARE(MyFCNavigationController::supportedInterfaceOrientations(), 30);
    SettingsFixture::defaults().setBool(shell::LockOrientationDefaultsKey, true);
    SettingsFixture::defaults().setInteger(shell::LockedOrientationDefaultsKey, 3);
    // A pad whose window fills the screen never locks its orientation.
    QCOMPARE(MyFCNavigationController::supportedInterfaceOrientations(), 30);
}

void AppearanceScreensTest::screenshots_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("dark");
    for (const bool dark : {false, true}) {
        for (const char *screen : {"fonts-colors", "light-colors", "colorwheel-in-settings"}) {
            QTest::addRow("%s-%s", screen, dark ? "dark" : "light")
                << QString::fromLatin1(screen) << dark;
        }
    }
}

// Fonts & Colors, its light colours and the colour wheel of the text colour, in either
// appearance: each in the appearance's colours, the colour rows showing the colours stored, the
// wheel showing its hues.
void AppearanceScreensTest::screenshots() {
    QFETCH(QString, screen);
    QFETCH(bool, dark);
    qputenv("KELVORA_APPEARANCE", dark ? "dark" : "light");
    SettingsFixture app("pad", 1024);
    CurrentAppearance::setAppearance(dark ? platform::Device::Appearance::Dark
                                          : platform::Device::Appearance::Light);
    const auto restore = qScopeGuard([] {
        qunsetenv("KELVORA_APPEARANCE");
        CurrentAppearance::setAppearance(platform::Device::Appearance::Light);
    });
    MyFCNavigationController *navigation =
        FontAndColorSettingsViewController::viewControllerForDisplayingFCSettings();
    app.present(navigation);
    if (screen != u"fonts-colors") {
        qobject_cast<IFGenericTableViewController *>(navigation->topViewController())
            ->tableView()
            ->tapRowAtIndexPath({2, 0});
        QCoreApplication::processEvents();
    }
    if (screen == u"colorwheel-in-settings") {
        qobject_cast<IFGenericTableViewController *>(navigation->topViewController())
            ->tableView()
            ->tapRowAtIndexPath({0, 0});
        QCoreApplication::processEvents();
        QVERIFY(qobject_cast<settings::HexColorViewController *>(navigation->topViewController()));
    }
    const QImage shot = screenshot(app.window(), screen + (dark ? "-dark" : "-light"));

    if (screen == u"colorwheel-in-settings") {
        // The wheel's hues, pure at its top edge, and the stored text colour's value.
        for (const QColor hue : {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)})
            QVERIFY2(ScreenPixels::pixelsNear(shot, shot.rect(), hue, 60) > 100,
                     qPrintable(hue.name()));
        bool valueShown = false;
        for (const QLineEdit *field : app.window()->findChildren<QLineEdit *>())
            valueShown = valueShown || (field->isVisible() && field->text() == u"000000");
        QVERIFY(valueShown);
        return;
    }
    auto *table = qobject_cast<IFGenericTableViewController *>(navigation->topViewController());
    QVERIFY(table);
    SettingsFixture::checkTableShown(shot, app.window(), table->tableView(), dark);
    if (screen == u"light-colors") {
        // Each colour row shows the colour stored for it at its right end (a light appearance
        // shows the light colours too).
        for (const auto &[title, colour] :
             {std::pair{QStringLiteral("Text Color"), QColor(0, 0, 0)},
              std::pair{QStringLiteral("Background Color"), QColor(255, 255, 255)},
              std::pair{QStringLiteral("Tint Color"), QColor(0, 0, 0)}}) {
            const QRect row = rowPlace(app.window(), title);
            QVERIFY2(!row.isEmpty(), qPrintable(title));
            const QRect end(row.right() - row.width() / 8, row.top(), row.width() / 8,
                            row.height());
            QVERIFY2(ScreenPixels::pixelsNear(shot, end, colour, 12) > 1000, qPrintable(title));
        }
    }
}

QTEST_MAIN(AppearanceScreensTest)
#include "tst_appearancescreens.moc"
