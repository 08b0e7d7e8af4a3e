// The snippet expansion screen: its rows in every state, the switch, the status row's taps and
// the snippets arriving through the application's callback URL.

#include "../../components/snippets/SnippetTestSupport.h"
#include "settings/SettingsFixture.h"

#include "components/snippets/CompanionAppProbe.h"
#include "components/snippets/SnippetKeys.h"
#include "components/snippets/SnippetStore.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/table/TableViewCell.h"
#include "settings/SettingsServices.h"
#include "settings/extras/SettingsScreensWiring.h"
#include "settings/extras/SubtitleTableViewCell.h"
#include "settings/extras/TextExpanderSettingsViewController.h"
#include "shell/ShellKeys.h"

#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QThread>

using snippets::CompanionAppProbe;

namespace {

// The screen inside a navigation controller over the root, the companion app's presence given.
struct Screen {
    Screen(SettingsFixture &app, bool installed) {
        CompanionAppProbe::setProbeForTesting([installed]() { return installed; });
        screen = new TextExpanderSettingsViewController();
        navigation = new platform::NavigationController(screen);
        app.present(navigation);
    }
    ~Screen() { CompanionAppProbe::setProbeForTesting({}); }

    platform::TableViewCell *cell(int row) const {
        return screen->tableView()->cellForRowAtIndexPath({0, row});
    }
    SubtitleTableViewCell *statusCell() const {
        return qobject_cast<SubtitleTableViewCell *>(cell(2));
    }
    QString statusTitle() const { return statusCell()->textLabel()->text(); }
    QString statusDetail() const { return statusCell()->detailTextLabel()->text(); }
    void tapStatusRow() const { screen->tableView()->tapRowAtIndexPath({0, 2}); }

    QPointer<TextExpanderSettingsViewController> screen;
    QPointer<platform::NavigationController> navigation;
};

void storeStatus(bool loaded, qint64 count, const QDateTime &date, const QString &error) {
    auto &defaults = platform::UserDefaults::standard();
    defaults.setBool(snippets::SnippetsLoadedDefaultsKey, loaded);
    defaults.setInteger(snippets::SnippetsCountDefaultsKey, count);
    if (date.isValid())
        defaults.setString(snippets::SnippetsLoadDateDefaultsKey, date.toString(Qt::ISODateWithMs));
    if (!error.isEmpty())
        snippets::SnippetStore::recordLoadError(
            platform::Error(snippets::SnippetErrorDomain, 1, error));
}

} // namespace

class TextExpanderSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusRow_data();
    void statusRow();
    void switchWritesBothKeys();
    void switchSitsWhereTheDeviceWantsIt_data();
    void switchSitsWhereTheDeviceWantsIt();
    void statusRowTaps();
    void fetchedSnippetsShowOnReturn();
    void returningToTheApplicationRefreshes();
    void changeFromAnotherThreadRefreshesOnTheMainThread();
};

void TextExpanderSettingsTest::statusRow_data() {
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("storedOn");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("dated");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("titleEnabled");
    QTest::addColumn<QString>("detail"); // "%date" stands for the load date
    QTest::addColumn<bool>("detailEnabled");

    QTest::newRow("not installed") << false << true << true << 4 << true << QString()
                                   << "Get TextExpander" << true << QString() << false;
    QTest::newRow("switch off") << true << false << true << 4 << true << QString()
                                << "Expansion disabled" << false << QString() << false;
    QTest::newRow("loaded, error") << true << true << true << 4 << true << "Gone"
                                   << "Update Snippets" << true << "Error: Gone" << true;
    QTest::newRow("loaded, some") << true << true << true << 12 << true << QString()
                                  << "Update Snippets" << true << "12 snippets modified: %date"
                                  << true;
    QTest::newRow("loaded, none") << true << true << true << 0 << true << QString()
                                  << "Update Snippets" << true << "Modified: %date" << true;
    QTest::newRow("loaded, no date") << true << true << true << 3 << false << QString()
                                     << "Update Snippets" << true << QString() << true;
    QTest::newRow("not loaded, error") << true << true << false << 0 << false << "Refused"
                                       << "Fetch Snippets" << true << "Error: Refused" << true;
    QTest::newRow("not loaded") << true << true << false << 0 << false << QString()
                                << "Fetch Snippets" << true << "(no snippets loaded yet)" << true;
}

void TextExpanderSettingsTest::statusRow() {
    QFETCH(bool, installed);
    QFETCH(bool, storedOn);
    QFETCH(bool, loaded);
    QFETCH(int, count);
    QFETCH(bool, dated);
    QFETCH(QString, error);
    QFETCH(QString, title);
    QFETCH(bool, titleEnabled);
    QFETCH(QString, detail);
    QFETCH(bool, detailEnabled);
    SettingsFixture app;
    const QDateTime date(QDate(2026, 3, 4), QTime(9, 41));
    storeStatus(loaded, count, dated ? date : QDateTime(), error);
    snippets::SnippetStore::setStoredExpansionEnabled(storedOn);
    Screen screen(app, installed);

    QCOMPARE(screen.cell(0)->reuseIdentifier(), QStringLiteral("blankCell"));
    QVERIFY(!screen.cell(0)->isEnabled());
    QCOMPARE(screen.cell(1)->textLabel()->text(), QStringLiteral("Use TextExpander"));
    platform::Switch *toggle = screen.screen->textExpanderToggle();
    QVERIFY(toggle);
    QCOMPARE(toggle->isOn(), storedOn && installed);
    QCOMPARE(toggle->isEnabled(), installed);
    QCOMPARE(screen.cell(1)->isEnabled(), installed);

    QCOMPARE(screen.statusTitle(), title);
    QCOMPARE(screen.statusCell()->textLabel()->isEnabled(), titleEnabled);
    QCOMPARE(screen.statusDetail(),
             QString(detail).replace(QStringLiteral("%date"),
                                     QLocale::system().toString(date, QLocale::ShortFormat)));
    QCOMPARE(screen.statusCell()->detailTextLabel()->isEnabled(), detailEnabled);
}

void TextExpanderSettingsTest::switchWritesBothKeys() {
    SettingsFixture app;
    Screen screen(app, true);
    QCOMPARE(screen.statusTitle(), QStringLiteral("Expansion disabled"));

    QTest::mouseClick(screen.screen->textExpanderToggle(), Qt::LeftButton);
    QVERIFY(snippets::SnippetStore::storedExpansionEnabled());
    QVERIFY(SettingsFixture::defaults().boolForKey(shell::TextExpanderEnabledDefaultsKey));
    QVERIFY(app.root()->textExpanderEnabled());
    // The defaults change refreshed the screen at once.
    QCOMPARE(screen.statusTitle(), QStringLiteral("Fetch Snippets"));
    QCOMPARE(screen.statusDetail(), QStringLiteral("(no snippets loaded yet)"));
    QVERIFY(screen.screen->textExpanderToggle()->isOn());

    QTest::mouseClick(screen.screen->textExpanderToggle(), Qt::LeftButton);
    QVERIFY(!snippets::SnippetStore::storedExpansionEnabled());
    QVERIFY(!SettingsFixture::defaults().boolForKey(shell::TextExpanderEnabledDefaultsKey));
    QVERIFY(!app.root()->textExpanderEnabled());
    QCOMPARE(screen.statusTitle(), QStringLiteral("Expansion disabled"));
}

void TextExpanderSettingsTest::switchSitsWhereTheDeviceWantsIt_data() {
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<int>("x");
    QTest::newRow("pad") << QByteArray("pad") << 480;
    QTest::newRow("phone") << QByteArray("phone") << 260;
}

void TextExpanderSettingsTest::switchSitsWhereTheDeviceWantsIt() {
    QFETCH(QByteArray, device);
    QFETCH(int, x);
    SettingsFixture app(device, 800);
    Screen screen(app, true);
    QCOMPARE(screen.screen->textExpanderToggle()->geometry().topLeft(), QPoint(x, 6));
}

void TextExpanderSettingsTest::statusRowTaps() {
    SettingsFixture app;
    RecordingURLOpener opener;
    {
        // Switch off: nothing opens, whether the companion is there or not.
        Screen screen(app, false);
        screen.tapStatusRow();
        QVERIFY(opener.opened.isEmpty());
        screen.navigation->dismissViewController(false);
    }
    snippets::SnippetStore::setStoredExpansionEnabled(true);
    {
        // The companion went away after expansion was switched on: its page opens.
        Screen screen(app, false);
        screen.tapStatusRow();
        QCOMPARE(opener.opened.size(), 1);
        QCOMPARE(opener.opened.last(), snippets::SnippetStore::storePageURL());
        QVERIFY(!screen.statusCell()->isSelected());
        screen.navigation->dismissViewController(false);
    }
    {
        Screen screen(app, true);
        screen.tapStatusRow();
        QCOMPARE(opener.opened.size(), 2);
        QCOMPARE(opener.opened.last().scheme(), snippets::SnippetCompanionURLScheme);
        snippets::SnippetClient *client = screen.screen->textExpander();
        QVERIFY(client);
        QCOMPARE(client->clientAppName(), QStringLiteral("Kelvora"));
        QCOMPARE(client->callbackScheme(), QStringLiteral("kelvora-get-snippets-xc"));
        // Later fetches use the same client.
        screen.tapStatusRow();
        QCOMPARE(screen.screen->textExpander(), client);
        QVERIFY(!screen.statusCell()->isSelected());
        // The companion cannot be opened: the row says so.
        opener.opens = false;
        screen.tapStatusRow();
        QCOMPARE(screen.statusDetail(), QStringLiteral("Error: TextExpander could not be opened."));
        // Rows 0 and 1 do nothing.
        screen.screen->tableView()->tapRowAtIndexPath({0, 0});
        screen.screen->tableView()->tapRowAtIndexPath({0, 1});
        QCOMPARE(opener.opened.size(), 4);
    }
}

void TextExpanderSettingsTest::fetchedSnippetsShowOnReturn() {
    SettingsFixture app;
    SettingsScreensWiring::install();
    QVERIFY(SettingsServices::shared().makeTextExpanderSettings);
    RecordingURLOpener opener;
    snippets::SnippetStore::setStoredExpansionEnabled(true);
    Screen screen(app, true);
    screen.tapStatusRow();
    QCOMPARE(opener.opened.size(), 1);
    // The companion answers through the application's callback URL.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(app.application.openURL(
        QUrl(companionAnswer(opener.opened.last(), QStringLiteral("x-success"),
                             encodedSnippets(numberedSnippets(12))))));
    app.application.moveToState(platform::Application::State::Inactive);
    app.application.moveToState(platform::Application::State::Active);
    QCOMPARE(screen.statusTitle(), QStringLiteral("Update Snippets"));
    const QDateTime loaded = snippets::SnippetStore::loadStatus().loadDate;
    QVERIFY(loaded >= before);
    QCOMPARE(screen.statusDetail(), QStringLiteral("12 snippets modified: ") +
                                        QLocale::system().toString(loaded, QLocale::ShortFormat));
    // A forged answer is not taken and changes nothing.
    QVERIFY(!app.application.openURL(QUrl(
        companionAnswer(opener.opened.last(), QStringLiteral("x-success"), encodedSnippets({})))));
    QCOMPARE(snippets::SnippetStore::loadStatus().count, 12);
    SettingsServices::shared().clear();
}

void TextExpanderSettingsTest::returningToTheApplicationRefreshes() {
    SettingsFixture app;
    Screen screen(app, false);
    QCOMPARE(screen.statusTitle(), QStringLiteral("Get TextExpander"));
    // Installed meanwhile: seen when the application comes back.
    CompanionAppProbe::setProbeForTesting([]() { return true; });
    app.application.moveToState(platform::Application::State::Inactive);
    QCOMPARE(screen.statusTitle(), QStringLiteral("Get TextExpander"));
    app.application.moveToState(platform::Application::State::Active);
    QCOMPARE(screen.statusTitle(), QStringLiteral("Expansion disabled"));
    QVERIFY(screen.screen->textExpanderToggle()->isEnabled());
}

void TextExpanderSettingsTest::changeFromAnotherThreadRefreshesOnTheMainThread() {
    SettingsFixture app;
    Screen screen(app, true);
    QThread *writer =
        QThread::create([]() { snippets::SnippetStore::setStoredExpansionEnabled(true); });
    writer->start();
    QVERIFY(writer->wait(5000));
    delete writer;
    QTRY_COMPARE(screen.statusTitle(), QStringLiteral("Fetch Snippets"));
}

QTEST_MAIN(TextExpanderSettingsTest)
#include "tst_textexpandersettings.moc"
