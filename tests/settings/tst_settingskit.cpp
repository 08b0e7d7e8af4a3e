#include "SettingsFixture.h"

#include "components/controls/ColorSwatchView.h"
#include "components/controls/UpDownControl.h"
#include "platform/NotificationCenter.h"
#include "platform/gui/DefaultsColor.h"
#include "platform/ui/Animation.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/table/TableViewCell.h"
#include "settings/kit/ColorWheelFactory.h"
#include "settings/kit/IFButtonCellController.h"
#include "settings/kit/IFChoiceCellController.h"
#include "settings/kit/IFChoiceTableViewController.h"
#include "settings/kit/IFColorCellController.h"
#include "settings/kit/IFControlTableViewCell.h"
#include "settings/kit/IFLinkCellController.h"
#include "settings/kit/IFPreferencesModel.h"
#include "settings/kit/IFSliderCellController.h"
#include "settings/kit/IFSwitchCellController.h"
#include "settings/kit/IFTemporaryModel.h"
#include "settings/kit/IFTextCellController.h"
#include "settings/kit/IFTextViewTableView.h"
#include "settings/kit/IFUpDownCellController.h"
#include "shell/ShellKeys.h"
#include "shell/views/ViewAdditions.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

#include <functional>

using platform::IndexPath;

namespace {

// A screen whose rows, headers and footers a test hands in, and which records what its rows tell
// it.
class TestScreen : public IFGenericTableViewController {
    Q_OBJECT

public:
    std::function<void(TestScreen *)> build;
    QList<QObject *> senders;

    void changed(QObject *sender) { senders.append(sender); }
    void markChanged(QObject *sender) {
        senders.append(sender);
        setClearDefaultsCaches(true);
    }

    void constructTableGroups() override {
        if (build)
            build(this);
        else
            IFGenericTableViewController::constructTableGroups();
    }
    void setGroups(const QList<QList<IFCellController *>> &groups,
                   std::optional<QStringList> headers = {},
                   std::optional<QStringList> footers = {}) {
        tableGroups = groups;
        tableHeaders = headers;
        tableFooters = footers;
    }
};

// A view in the application's window that counts the re-theme walks over the windows.
class ReThemeProbe : public QWidget, public shell::Refreshable {
public:
    explicit ReThemeProbe(QWidget *parent)
        : QWidget(parent) {}
    void refreshFromDefaults() override { ++reThemes; }
    int reThemes = 0;
};

std::shared_ptr<IFCellModel> preferences() {
    return std::make_shared<IFPreferencesModel>();
}

// The value stored in the file on disk (each preferences write is flushed at once).
QVariant onDisk(const QString &key) {
    platform::UserDefaults file(platform::UserDefaults::standard().filePath());
    return file.object(key);
}

} // namespace

class SettingsKitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { platform::Animation::setAnimationsEnabled(false); }

    void sectionsHeadersAndFooters_data();
    void sectionsHeadersAndFooters();
    void choiceRowRepairsOutOfRangeValue_data();
    void choiceRowRepairsOutOfRangeValue();
    void choiceListStoresAndChecksEveryPick();
    void choiceListCloseNeverReThemes();
    void switchRowWritesInverseOfStoredValue();
    void textRowWritesEveryKeystroke();
    void numericTextRowRemovesKeyForNonNumbers();
    void disabledTextRowIsReadOnly();
    void steppedValuesAreSinglePrecision();
    void buttonRows();
    void linkRowPushesTheSameScreenWithModel();
    void closingReThemesOnlyMarkedScreens_data();
    void closingReThemesOnlyMarkedScreens();
    void markOnFullScreenPadReThemesAtOnce();
    void colorRowOpensWheelAndStoresEveryChange();
    void editedTextFieldKeepsItsDrags();
};

void SettingsKitTest::sectionsHeadersAndFooters_data() {
    QTest::addColumn<bool>("overrideGroups");
    QTest::addColumn<std::optional<QStringList>>("headers");
    QTest::addColumn<QStringList>("shownHeaders");
    QTest::newRow("kit default") << false << std::optional<QStringList>() << QStringList{""};
    QTest::newRow("no header list") << true << std::optional<QStringList>() << QStringList{"", ""};
    QTest::newRow("empty header entry")
        << true << std::optional<QStringList>(QStringList{"", "Second"})
        << QStringList{"", "SECOND"};
    QTest::newRow("short header list")
        << true << std::optional<QStringList>(QStringList{"First"}) << QStringList{"FIRST", ""};
}

void SettingsKitTest::sectionsHeadersAndFooters() {
    QFETCH(bool, overrideGroups);
    QFETCH(std::optional<QStringList>, headers);
    QFETCH(QStringList, shownHeaders);
    SettingsFixture app;
    TestScreen screen;
    screen.setModel(preferences());
    if (overrideGroups) {
        screen.build = [headers](TestScreen *s) {
            auto *a =
                new IFSwitchCellController(QStringLiteral("A"), QStringLiteral("a"), s->model());
            s->setGroups({{a}, {}}, headers, QStringList{QString(), QStringLiteral("Note")});
        };
    }
    screen.view()->resize(400, 600);
    screen.tableView()->reloadData();
    platform::TableView *table = screen.tableView();
    QCOMPARE(table->numberOfSections(), shownHeaders.size());
    for (int section = 0; section < shownHeaders.size(); ++section)
        QCOMPARE(table->headerText(section), shownHeaders[section]);
    if (overrideGroups) {
        QCOMPARE(table->numberOfRowsInSection(0), 1);
        QCOMPARE(table->footerText(0), QString());
        QCOMPARE(table->footerText(1), QStringLiteral("Note"));
    } else {
        QCOMPARE(table->numberOfRowsInSection(0), 0);
    }
}

void SettingsKitTest::choiceRowRepairsOutOfRangeValue_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint64>("storedAfter");
    QTest::newRow("seven") << QVariant(qint64(7)) << QStringLiteral("One") << qint64(0);
    QTest::newRow("minus one") << QVariant(qint64(-1)) << QStringLiteral("One") << qint64(0);
    QTest::newRow("in range") << QVariant(qint64(2)) << QStringLiteral("Three") << qint64(2);
    QTest::newRow("nothing stored") << QVariant() << QStringLiteral("One") << qint64(0);
}

void SettingsKitTest::choiceRowRepairsOutOfRangeValue() {
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QFETCH(qint64, storedAfter);
    SettingsFixture app;
    SettingsFixture::defaults().setObject(QStringLiteral("choice"), stored);
    IFChoiceCellController row(QStringLiteral("Pick"),
                               {QStringLiteral("One"), QStringLiteral("Two"),
                                QStringLiteral("Three"), QStringLiteral("Four")},
                               std::nullopt, QStringLiteral("choice"), preferences());
    platform::TableView table;
    std::unique_ptr<platform::TableViewCell> cell(row.cellForRowAtIndexPath(&table, {0, 0}));
    auto *control = static_cast<IFControlTableViewCell *>(cell.get());
    QCOMPARE(control->textLabel()->text(), QStringLiteral("Pick"));
    auto *value = qobject_cast<QLabel *>(control->view());
    QVERIFY(value);
    QCOMPARE(value->text(), shown);
    QCOMPARE(SettingsFixture::defaults().integerForKey(QStringLiteral("choice")), storedAfter);
}

void SettingsKitTest::choiceListStoresAndChecksEveryPick() {
    SettingsFixture app;
    auto *screen = new TestScreen;
    screen->setModel(preferences());
    IFChoiceCellController *choice = nullptr;
    screen->build = [&choice](TestScreen *s) {
        choice = new IFChoiceCellController(
            QStringLiteral("Style"),
            {QStringLiteral("White"), QStringLiteral("Light"), QStringLiteral("Dark")},
            QVariantList{10, 11, 12}, QStringLiteral("style"), s->model());
        choice->setUpdateTarget(s);
        choice->setUpdateAction(&TestScreen::changed);
        choice->setFooterNote(QStringLiteral("How it looks"));
        s->setGroups({{choice}});
    };
    auto *navigation = new platform::NavigationController(screen);
    app.present(navigation);
    screen->tableView()->tapRowAtIndexPath({0, 0});
    auto *list = qobject_cast<IFChoiceTableViewController *>(navigation->topViewController());
    QVERIFY(list);
    QCOMPARE(navigation->shownTitle(), QStringLiteral("Style"));
    platform::TableView *table = list->tableView();
    QCOMPARE(table->footerText(0), QStringLiteral("How it looks"));
    QCOMPARE(table->numberOfRowsInSection(0), 3);
    auto checked = [table]() {
        QList<int> rows;
        for (platform::TableViewCell *cell : table->visibleCells()) {
            if (cell->accessoryType() == platform::TableViewCell::AccessoryType::Checkmark)
                rows.append(table->indexPathForCell(cell).row);
        }
        return rows;
    };
    QCOMPARE(checked(), QList<int>{});
    table->tapRowAtIndexPath({0, 2});
    QCOMPARE(onDisk(QStringLiteral("style")).toInt(), 12);
    QCOMPARE(checked(), QList<int>{2});
    QCOMPARE(screen->senders, QList<QObject *>{table});
    QVERIFY(!table->indexPathForSelectedRow().isValid());
    table->tapRowAtIndexPath({0, 2});
    QCOMPARE(screen->senders.size(), 2);
    QCOMPARE(checked(), QList<int>{2});
}

void SettingsKitTest::choiceListCloseNeverReThemes() {
    SettingsFixture app("phone", 400);
    auto *probe = new ReThemeProbe(app.root()->view());
    auto *screen = new TestScreen;
    screen->setModel(preferences());
    screen->build = [](TestScreen *s) {
        auto *choice = new IFChoiceCellController(QStringLiteral("Sort"),
                                                  {QStringLiteral("A"), QStringLiteral("B")},
                                                  std::nullopt, QStringLiteral("sort"), s->model());
        s->setGroups({{choice}});
    };
    QPointer<platform::NavigationController> navigation =
        new platform::NavigationController(screen);
    app.present(navigation);
    screen->setClearDefaultsCaches(true);
    const double size = app.root()->font().pointSizeF();
    SettingsFixture::defaults().setDouble(shell::FontSizeDefaultsKey, size + 7);
    // Every window follows the stored size at once, in one re-theme walk.
    QCOMPARE(app.root()->font().pointSizeF(), size + 7);
    QTRY_COMPARE(probe->reThemes, 1);
    screen->tableView()->tapRowAtIndexPath({0, 0});
    auto *list = qobject_cast<IFChoiceTableViewController *>(navigation->topViewController());
    QVERIFY(list);
    QCOMPARE(navigation->rightBarButtonItem(list)->text(), QStringLiteral("Close"));
    list->tableView()->tapRowAtIndexPath({0, 1});
    QCOMPARE(SettingsFixture::defaults().integerForKey(QStringLiteral("sort")), 1);
    navigation->rightBarButtonItem(list)->trigger();
    QTRY_VERIFY(!navigation);
    QCoreApplication::processEvents();
    // Closing the list is no closing of the marked screen.
    QCOMPARE(probe->reThemes, 1);
}

void SettingsKitTest::switchRowWritesInverseOfStoredValue() {
    SettingsFixture app;
    TestScreen screen;
    IFSwitchCellController row(QStringLiteral("Lined"), QStringLiteral("lined"), preferences());
    row.setUpdateTarget(&screen);
    row.setUpdateAction(&TestScreen::changed);
    platform::TableView table;
    std::unique_ptr<platform::TableViewCell> cell(row.cellForRowAtIndexPath(&table, {0, 0}));
    auto *control =
        qobject_cast<platform::Switch *>(static_cast<IFControlTableViewCell *>(cell.get())->view());
    QVERIFY(control);
    QVERIFY(!control->isOn());
    QCOMPARE(cell->selectionStyle(), platform::TableViewCell::SelectionStyle::None);
    control->click();
    QCOMPARE(onDisk(QStringLiteral("lined")).toBool(), true);
    QCOMPARE(screen.senders, QList<QObject *>{control});
    // Changed elsewhere after the cell was drawn: the row inverts what is stored now.
    SettingsFixture::defaults().setBool(QStringLiteral("lined"), false);
    control->click(); // the switch itself now shows off
    QCOMPARE(SettingsFixture::defaults().boolForKey(QStringLiteral("lined")), true);
}

void SettingsKitTest::textRowWritesEveryKeystroke() {
    SettingsFixture app;
    TestScreen screen;
    screen.setModel(preferences());
    screen.build = [](TestScreen *s) {
        auto *row = new IFTextCellController(QStringLiteral("Extension"), QStringLiteral("txt"),
                                             QStringLiteral("ext"), s->model());
        row->setUpdateTarget(s);
        row->setUpdateAction(&TestScreen::changed);
        s->setGroups({{row}});
    };
    QStringList seen;
    QObject::connect(&SettingsFixture::defaults(), &platform::UserDefaults::valueChanged, &screen,
                     [&seen](const QString &key) {
                         if (key == QLatin1String("ext"))
                             seen.append(SettingsFixture::defaults().stringForKey(key));
                     });
    screen.view()->resize(500, 400);
    screen.view()->show();
    screen.tableView()->reloadData();
    auto *cell =
        static_cast<IFControlTableViewCell *>(screen.tableView()->cellForRowAtIndexPath({0, 0}));
    auto *field = qobject_cast<QLineEdit *>(cell->view());
    QVERIFY(field);
    QCOMPARE(field->placeholderText(), QStringLiteral("txt"));
    QVERIFY(field->geometry().left() > cell->textLabel()->geometry().right());
    QTest::keyClicks(field, QStringLiteral("md"));
    QCOMPARE(seen, (QStringList{"m", "md"}));
    QCOMPARE(screen.senders, (QList<QObject *>{field, field}));
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(onDisk(QStringLiteral("ext")).toString(), QStringLiteral("m"));
}

void SettingsKitTest::numericTextRowRemovesKeyForNonNumbers() {
    SettingsFixture app;
    SettingsFixture::defaults().setInteger(QStringLiteral("count"), 5);
    IFTextCellController row(QStringLiteral("Count"), QString(), QStringLiteral("count"),
                             preferences());
    row.setNumericValues(true);
    platform::TableView table;
    std::unique_ptr<platform::TableViewCell> cell(row.cellForRowAtIndexPath(&table, {0, 0}));
    auto *field =
        qobject_cast<QLineEdit *>(static_cast<IFControlTableViewCell *>(cell.get())->view());
    QCOMPARE(field->text(), QStringLiteral("5"));
    QTest::keyClicks(field, QStringLiteral(".5"));
    QCOMPARE(SettingsFixture::defaults().doubleForKey(QStringLiteral("count")), 5.5);
    QTest::keyClicks(field, QStringLiteral("x"));
    QVERIFY(!SettingsFixture::defaults().hasStoredValue(QStringLiteral("count")));
}

void SettingsKitTest::disabledTextRowIsReadOnly() {
    SettingsFixture app;
    auto version = std::make_shared<IFTemporaryModel>(QVariantMap{{"version", "42"}});
    IFTextCellController row(QStringLiteral("Kelvora"), QString(), QStringLiteral("version"),
                             version);
    row.setEnabled(false);
    platform::TableView table;
    std::unique_ptr<platform::TableViewCell> cell(row.cellForRowAtIndexPath(&table, {0, 0}));
    auto *field =
        qobject_cast<QLineEdit *>(static_cast<IFControlTableViewCell *>(cell.get())->view());
    QCOMPARE(field->text(), QStringLiteral("42"));
    QVERIFY(!field->isEnabled());
    QVERIFY(field->alignment() & Qt::AlignRight);
    QTest::keyClicks(field, QStringLiteral("x"));
    QCOMPARE(version->objectForKey(QStringLiteral("version")).toString(), QStringLiteral("42"));
}

void SettingsKitTest::steppedValuesAreSinglePrecision() {
    SettingsFixture app;
    TestScreen screen;
    SettingsFixture::defaults().setDouble(QStringLiteral("size"), 1.3);
    SettingsFixture::defaults().setDouble(QStringLiteral("bright"), 0.5);
    IFUpDownCellController upDown(QStringLiteral("Size"), 0.1, 1, 2, {}, QStringLiteral("pt"),
                                  QStringLiteral("size"), preferences());
    upDown.setUpdateTarget(&screen);
    upDown.setUpdateAction(&TestScreen::changed);
    IFSliderCellController slider(QStringLiteral("Tint"), 0, 1, QStringLiteral("bright"),
                                  preferences());
    slider.setUpdateTarget(&screen);
    slider.setUpdateAction(&TestScreen::changed);
    platform::TableView table;
    QCOMPARE(upDown.heightForRowAtIndexPath(&table, {0, 0}), 90.0);
    std::unique_ptr<platform::TableViewCell> upDownCell(
        upDown.cellForRowAtIndexPath(&table, {0, 0}));
    auto *stepper = qobject_cast<UpDownControl *>(
        static_cast<IFControlTableViewCell *>(upDownCell.get())->view());
    QVERIFY(stepper);
    QCOMPARE(stepper->value(), double(1.3f));
    QCOMPARE(stepper->valueText(), QStringLiteral("1.3 pt"));
    stepper->stepUp();
    QCOMPARE(SettingsFixture::defaults().doubleForKey(QStringLiteral("size")),
             double(float(double(1.3f) + 0.1)));
    std::unique_ptr<platform::TableViewCell> sliderCell(
        slider.cellForRowAtIndexPath(&table, {0, 1}));
    auto *control = qobject_cast<platform::Slider *>(
        static_cast<IFControlTableViewCell *>(sliderCell.get())->view());
    QVERIFY(control);
    QCOMPARE(control->value(), 0.5f);
    QTest::keyClick(control, Qt::Key_Right);
    const double stored = SettingsFixture::defaults().doubleForKey(QStringLiteral("bright"));
    QVERIFY(stored > 0.5);
    QCOMPARE(stored, double(float(stored)));
    QCOMPARE(screen.senders, (QList<QObject *>{stepper, control}));
}

void SettingsKitTest::buttonRows() {
    SettingsFixture app;
    TestScreen screen;
    screen.setModel(preferences());
    IFButtonCellController *plain = nullptr;
    screen.build = [&plain](TestScreen *s) {
        plain = new IFButtonCellController(QStringLiteral("Go"), &TestScreen::changed, s);
        plain->setTextAlignment(0);
        auto *detail = new IFButtonCellController(QStringLiteral("Info"), &TestScreen::changed, s);
        detail->setAccessoryType(platform::TableViewCell::AccessoryType::DetailDisclosureButton);
        s->setGroups({{plain, detail}});
    };
    screen.view()->resize(400, 300);
    screen.tableView()->reloadData();
    platform::TableView *table = screen.tableView();
    QVERIFY(table->cellForRowAtIndexPath({0, 0})->textLabel()->alignment() & Qt::AlignLeft);
    table->tapRowAtIndexPath({0, 1});
    QVERIFY(screen.senders.isEmpty());
    QVERIFY(!table->cellForRowAtIndexPath({0, 1})->isSelected());
    table->tapRowAtIndexPath({0, 0});
    QCOMPARE(screen.senders, QList<QObject *>{plain});
    QVERIFY(!table->indexPathForSelectedRow().isValid());
}

void SettingsKitTest::linkRowPushesTheSameScreenWithModel() {
    SettingsFixture app;
    auto *screen = new TestScreen;
    screen->setModel(preferences());
    QPointer<TestScreen> linked;
    screen->build = [&linked](TestScreen *s) {
        linked = new TestScreen;
        auto *link = new IFLinkCellController(QStringLiteral("More"), linked, s->model());
        link->setChoice(QStringLiteral("Some"));
        s->setGroups({{link}});
    };
    auto *navigation = new platform::NavigationController(screen);
    app.present(navigation);
    platform::TableView *table = screen->tableView();
    auto *cell = static_cast<IFControlTableViewCell *>(table->cellForRowAtIndexPath({0, 0}));
    QCOMPARE(cell->accessoryType(), platform::TableViewCell::AccessoryType::DisclosureIndicator);
    QCOMPARE(qobject_cast<QLabel *>(cell->view())->text(), QStringLiteral("Some"));
    table->tapRowAtIndexPath({0, 0});
    QCOMPARE(navigation->topViewController(), linked.data());
    QCOMPARE(linked->model(), screen->model());
    QCOMPARE(navigation->shownTitle(), QStringLiteral("More"));
    QVERIFY(navigation->rightBarButtonItem(linked));
    navigation->popViewController(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(linked);
    table->tapRowAtIndexPath({0, 0});
    QCOMPARE(navigation->topViewController(), linked.data());
}

void SettingsKitTest::closingReThemesOnlyMarkedScreens_data() {
    QTest::addColumn<bool>("marked");
    QTest::newRow("behaviour row only") << false;
    QTest::newRow("colour row") << true;
}

void SettingsKitTest::closingReThemesOnlyMarkedScreens() {
    QFETCH(bool, marked);
    SettingsFixture app("phone", 400);
    auto *probe = new ReThemeProbe(app.root()->view());
    auto *screen = new TestScreen;
    screen->setModel(preferences());
    screen->build = [marked](TestScreen *s) {
        auto *row =
            new IFSwitchCellController(QStringLiteral("Row"), QStringLiteral("row"), s->model());
        row->setUpdateTarget(s);
        row->setUpdateAction(marked ? &TestScreen::markChanged : &TestScreen::changed);
        s->setGroups({{row}});
    };
    QPointer<platform::NavigationController> navigation =
        new platform::NavigationController(screen);
    app.present(navigation);
    const double size = app.root()->font().pointSizeF();
    SettingsFixture::defaults().setDouble(shell::FontSizeDefaultsKey, size + 7);
    // The stored size shows at once, whatever the screen is marked with.
    QCOMPARE(app.root()->font().pointSizeF(), size + 7);
    QTRY_COMPARE(probe->reThemes, 1);
    auto *cell =
        static_cast<IFControlTableViewCell *>(screen->tableView()->cellForRowAtIndexPath({0, 0}));
    qobject_cast<platform::Switch *>(cell->view())->click();
    QCOMPARE(screen->clearDefaultsCaches(), marked);
    QCoreApplication::processEvents();
    QCOMPARE(probe->reThemes, 1); // marking alone re-themes nothing
    if (!marked) {
        // A rotation while the screen shows marks it as well.
        platform::NotificationCenter::defaultCenter().post(
            shell::ApplicationViewWillRotateNotification, app.root(),
            {{QStringLiteral("ToOrientation"), 3}});
        QVERIFY(screen->clearDefaultsCaches());
        screen->setClearDefaultsCaches(false);
    }
    QAction *done = navigation->rightBarButtonItem(screen);
    QVERIFY(done);
    QCOMPARE(done->text(), QStringLiteral("Done"));
    QVERIFY(navigation->isToolbarHidden());
    done->trigger();
    QTRY_VERIFY(!navigation);
    QCoreApplication::processEvents();
    QCOMPARE(probe->reThemes, marked ? 2 : 1);
    QCOMPARE(app.root()->font().pointSizeF(), size + 7);
}

void SettingsKitTest::markOnFullScreenPadReThemesAtOnce() {
    SettingsFixture app("pad", 1024);
    auto *probe = new ReThemeProbe(app.root()->view());
    auto *screen = new TestScreen;
    screen->setModel(preferences());
    QPointer<platform::NavigationController> navigation =
        new platform::NavigationController(screen);
    app.present(navigation);
    // On a pad whose window fills the screen a mark re-themes at once and is not kept.
    screen->setClearDefaultsCaches(true);
    QCOMPARE(probe->reThemes, 1);
    QVERIFY(!screen->clearDefaultsCaches());
    screen->willRotateToInterfaceOrientation(2, 0.3);
    QCOMPARE(probe->reThemes, 2);
    QVERIFY(!screen->clearDefaultsCaches());
    // So the closing does not re-theme again.
    navigation->rightBarButtonItem(screen)->trigger();
    QTRY_VERIFY(!navigation);
    QCoreApplication::processEvents();
    QCOMPARE(probe->reThemes, 2);
}

namespace {

// A colour wheel as the kit sees one: a screen that reports colours to its delegate.
class FakeWheel : public platform::ViewController {
public:
    explicit FakeWheel(const ColorWheelRequest &request)
        : request(request) {}
    void pick(const QColor &color) { request.delegate->colorPicker(this, color, request.userTag); }
    ColorWheelRequest request;
};

} // namespace

void SettingsKitTest::colorRowOpensWheelAndStoresEveryChange() {
    SettingsFixture app("phone", 400);
    QPointer<FakeWheel> wheel;
    ColorWheelFactory::setMaker([&wheel](const ColorWheelRequest &request) {
        wheel = new FakeWheel(request);
        return wheel.data();
    });
    platform::setColor(SettingsFixture::defaults(), QStringLiteral("ink"), QColor(10, 20, 30));
    auto *screen = new TestScreen;
    screen->setModel(preferences());
    screen->build = [](TestScreen *s) {
        auto *other =
            new IFSwitchCellController(QStringLiteral("Other"), QStringLiteral("o"), s->model());
        auto *color =
            new IFColorCellController(QStringLiteral("Ink"), QStringLiteral("ink"), s->model());
        color->setUpdateTarget(s);
        color->setUpdateAction(&TestScreen::markChanged);
        s->setGroups({{other, color}});
    };
    QPointer<platform::NavigationController> navigation =
        new platform::NavigationController(screen);
    app.present(navigation);
    auto *cell =
        static_cast<IFControlTableViewCell *>(screen->tableView()->cellForRowAtIndexPath({0, 1}));
    QCOMPARE(qobject_cast<ColorSwatchView *>(cell->view())->color(), QColor(10, 20, 30));
    // The screen's button reads "Close", as the settings screens have it.
    screen->setRightBarButtonItem(screen->makeBarButtonItem(
        QStringLiteral("Close"), true, [screen]() { screen->dismissModalViewControllerAction(); }));
    screen->tableView()->tapRowAtIndexPath({0, 1});
    QVERIFY(wheel);
    QCOMPARE(navigation->topViewController(), wheel.data());
    QCOMPARE(wheel->request.hexColor, QColor(10, 20, 30));
    QCOMPARE(wheel->request.userTag, 1);
    QCOMPARE(wheel->request.colorTag, 1);
    QCOMPARE(wheel->title(), QStringLiteral("Ink"));
    wheel->pick(QColor(200, 0, 0));
    wheel->pick(QColor(210, 0, 0));
    QCOMPARE(platform::colorForKey(SettingsFixture::defaults(), QStringLiteral("ink")),
             QColor(210, 0, 0));
    QCOMPARE(screen->senders, (QList<QObject *>{wheel.data(), wheel.data()}));
    const double size = app.root()->font().pointSizeF();
    SettingsFixture::defaults().setDouble(shell::FontSizeDefaultsKey, size + 3);
    QAction *close = navigation->rightBarButtonItem(wheel);
    QCOMPARE(close->text(), QStringLiteral("Close"));
    close->trigger();
    QTRY_VERIFY(!navigation);
    QCOMPARE(app.root()->font().pointSizeF(), size + 3);
    ColorWheelFactory::setMaker({});
}

void SettingsKitTest::editedTextFieldKeepsItsDrags() {
    SettingsFixture app;
    TestScreen screen;
    screen.setModel(preferences());
    SettingsFixture::defaults().setString(QStringLiteral("t0"), QStringLiteral("hello world"));
    screen.build = [](TestScreen *s) {
        QList<IFCellController *> rows;
        for (int i = 0; i < 30; ++i)
            rows.append(new IFTextCellController(QStringLiteral("Row %1").arg(i), QString(),
                                                 QStringLiteral("t%1").arg(i), s->model()));
        s->setGroups({rows});
    };
    screen.view()->resize(500, 300);
    screen.view()->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen.view()));
    IFTextViewTableView *table = screen.tableView();
    table->reloadData();
    QCoreApplication::processEvents();
    auto *field = qobject_cast<QLineEdit *>(
        static_cast<IFControlTableViewCell *>(table->cellForRowAtIndexPath({0, 0}))->view());
    field->setFocus();
    field->deselect();
    QVERIFY(!field->hasSelectedText());
    QVERIFY(table->safeHitTest(field->mapTo(table, QPoint(5, 5))) == field);
    // A drag across the field and down past its row selects its text; the list stays put.
    const QPoint end(field->width() - 2, field->height() * 3);
    QTest::mousePress(field, Qt::LeftButton, {}, QPoint(2, field->height() / 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(end), field->mapToGlobal(QPointF(end)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &move);
    QTest::mouseRelease(field, Qt::LeftButton, {}, end);
    QCOMPARE(field->selectedText(), QStringLiteral("hello world"));
    QCOMPARE(table->verticalScrollBar()->value(), 0);
}

QTEST_MAIN(SettingsKitTest)
#include "tst_settingskit.moc"
