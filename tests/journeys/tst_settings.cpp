#include "JourneySteps.h"
#include "RunningKelvora.h"
#include "ScreenPixels.h"

#include "components/dropbox/ClientsManager.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "shell/ShellKeys.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

using namespace JourneySteps;

// The settings as a user reaches them: from the document browser the window starts on, from the
// folder list's toolbar and from the editor's key; each screen opens and comes back; what
// changes there shows at once where it should, in the editor and in the lists.
class SettingsJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void fromTheDocumentBrowserTheTintShowsAtOnce();
    void fromEveryPlaceThatOffersThem_data();
    void fromEveryPlaceThatOffersThem();
    void eachScreenOpensAndComesBack_data();
    void eachScreenOpensAndComesBack();
    void fontSizeSpacingAndPaperReachTheEditorAndTheList();
    void lightAndDarkReachTheEditorAndTheList();
    void linkingWithoutAnAppKeySaysWhereToLook();

private:
    void launch();
    bool openSettingsFromTheToolbar();
    QAccessibleInterface *inNavigationBar(const QString &title, const QString &name) const;
    QTextEdit *editor() const;

    std::unique_ptr<RunningKelvora> m_kelvora;
};

void SettingsJourney::init() {
    launch();
}

void SettingsJourney::launch() {
    m_kelvora = std::make_unique<RunningKelvora>();
    QVERIFY(m_kelvora->launch());
}

void SettingsJourney::cleanup() {
    m_kelvora.reset();
    qunsetenv("KELVORA_APPEARANCE");
}

bool SettingsJourney::openSettingsFromTheToolbar() {
    RunningKelvora &kelvora = *m_kelvora;
    return kelvora.openFromDocumentBrowser(QStringLiteral("Hello.txt")) &&
           kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Settings"))) &&
           kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Fonts & Colors"));
}

// A button of the navigation bar titled title.
QAccessibleInterface *SettingsJourney::inNavigationBar(const QString &title,
                                                       const QString &name) const {
    QAccessibleInterface *shown = m_kelvora->find(QAccessible::StaticText, title);
    return shown ? RunningKelvora::findInside(shown->parent(), QAccessible::Button, name) : nullptr;
}

QTextEdit *SettingsJourney::editor() const {
    return qobject_cast<QTextEdit *>(RunningKelvora::widgetOf(
        m_kelvora->find(QAccessible::EditableText, QStringLiteral("Document contents"))));
}

void SettingsJourney::fromTheDocumentBrowserTheTintShowsAtOnce() {
    RunningKelvora &kelvora = *m_kelvora;
    QAccessibleInterface *place =
        kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Kelvora"));
    QVERIFY2(place, qPrintable(kelvora.describe()));
    QAccessibleInterface *create =
        kelvora.find(QAccessible::Button, QStringLiteral("Create Document"));
    QVERIFY2(create, qPrintable(kelvora.describe()));
    QWidget *createButton = RunningKelvora::widgetOf(create);
    const auto tint = [createButton]() {
        return createButton->palette().color(QPalette::ButtonText).rgb();
    };
    // Untinted, the browser wears its own green.
    QCOMPARE(tint(), qRgb(8, 142, 58));

    QVERIFY2(openSettingsScreen(kelvora, QStringLiteral("Fonts & Colors")),
             qPrintable(kelvora.describe()));
    QAccessibleInterface *tintSwitch =
        kelvora.waitForControl(QAccessible::CheckBox, QStringLiteral("Tint Document Browser"));
    QVERIFY2(tintSwitch, qPrintable(kelvora.describe()));
    // The browser below the settings follows at once: the ink colour (black on light paper),
    // then its green again.
    QVERIFY(kelvora.click(tintSwitch));
    QTRY_COMPARE(tint(), qRgb(0, 0, 0));
    QVERIFY(kelvora.click(tintSwitch));
    QTRY_COMPARE(tint(), qRgb(8, 142, 58));
    QVERIFY(kelvora.click(tintSwitch));
    QTRY_COMPARE(tint(), qRgb(0, 0, 0));
    kelvora.screenshot(QStringLiteral("journey5-fonts-and-colors"));

    // A screen reader flips the switch with its one action, and the setting follows as for a
    // click: written, and shown by the browser at once.
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    QVERIFY(defaults.boolForKey(shell::TintDocumentBrowserDefaultsKey));
    QAccessibleActionInterface *actions = tintSwitch->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_COMPARE(tint(), qRgb(8, 142, 58));
    QVERIFY(!defaults.boolForKey(shell::TintDocumentBrowserDefaultsKey));
    QVERIFY(!tintSwitch->state().checked);
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_COMPARE(tint(), qRgb(0, 0, 0));
    QVERIFY(defaults.boolForKey(shell::TintDocumentBrowserDefaultsKey));
    QVERIFY(tintSwitch->state().checked);
}

void SettingsJourney::fromEveryPlaceThatOffersThem_data() {
    QTest::addColumn<QString>("place");
    QTest::newRow("the document browser") << QStringLiteral("browser");
    QTest::newRow("the folder list's toolbar") << QStringLiteral("toolbar");
    QTest::newRow("the editor's key") << QStringLiteral("key");
}

// Wherever they are opened, the settings show their screens over the window, and "Close" gives
// the window back as it was.
void SettingsJourney::fromEveryPlaceThatOffersThem() {
    QFETCH(QString, place);
    RunningKelvora &kelvora = *m_kelvora;
    if (place != QStringLiteral("browser")) {
        QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Hello.txt")),
                 qPrintable(kelvora.describe()));
    }
    if (place == QStringLiteral("key")) {
        QVERIFY(kelvora.click(
            kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
        QTRY_VERIFY(editor()->hasFocus());
        kelvora.press(Qt::Key_S, Qt::MetaModifier);
    } else {
        QVERIFY2(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Settings"))),
                 qPrintable(kelvora.describe()));
    }
    QAccessibleInterface *fonts =
        kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Fonts & Colors"));
    QVERIFY2(fonts, qPrintable(kelvora.describe()));
    platform::Window *window = kelvora.window();
    const QRect row = fonts->rect().translated(-window->mapToGlobal(QPoint(0, 0)));
    const QImage shot = kelvora.screenshot(QStringLiteral("journey5-settings-from-") + place);
    QVERIFY(RunningKelvora::inkPixels(shot, row, paperOf(window)) > 100);

    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Close"))));
    QTRY_VERIFY(!kelvora.find(QAccessible::ListItem, QStringLiteral("Fonts & Colors")));
    if (place == QStringLiteral("browser")) {
        QVERIFY(kelvora.openFromDocumentBrowser(QStringLiteral("Hello.txt")));
    } else {
        QVERIFY(clickFolderRow(kelvora, QStringLiteral("Tips & Tricks")));
        QTRY_VERIFY(editorText(kelvora).startsWith(QStringLiteral("Tips & Tricks")));
    }
}

void SettingsJourney::eachScreenOpensAndComesBack_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Dropbox") << QStringLiteral("Dropbox") << int(QAccessible::ListItem)
                             << QStringLiteral("Link to Dropbox Account");
    QTest::newRow("Fonts & Colors") << QStringLiteral("Fonts & Colors")
                                    << int(QAccessible::ListItem) << QStringLiteral("Font Size");
    QTest::newRow("TextExpander") << QStringLiteral("TextExpander") << int(QAccessible::ListItem)
                                  << QStringLiteral("Use TextExpander");
    QTest::newRow("Advanced") << QStringLiteral("Advanced") << int(QAccessible::ListItem)
                              << QStringLiteral("Sort By");
    QTest::newRow("Change App Icon") << QStringLiteral("Change App Icon")
                                     << int(QAccessible::ListItem) << QStringLiteral("Orange");
    QTest::newRow("Help") << QStringLiteral("Help") << int(QAccessible::ListItem)
                          << QStringLiteral("Writing");
    QTest::newRow("Privacy Policy")
        << QStringLiteral("Privacy Policy") << int(QAccessible::ListItem)
        << QStringLiteral("What goes to Dropbox");
}

// Each row of the settings opens its screen under its own title; Back comes back to the rows.
void SettingsJourney::eachScreenOpensAndComesBack() {
    QFETCH(QString, row);
    QFETCH(int, role);
    QFETCH(QString, shown);
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(openSettingsFromTheToolbar(), qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(kelvora.find(QAccessible::ListItem, row)));
    QAccessibleInterface *control = kelvora.waitForControl(QAccessible::Role(role), shown);
    QVERIFY2(control, qPrintable(row));
    platform::Window *window = kelvora.window();
    const QRect place = control->rect().translated(-window->mapToGlobal(QPoint(0, 0)));
    const QImage shot = kelvora.screenshot(QStringLiteral("journey5-screen-") +
                                           row.toLower().remove(QLatin1Char(' ')));
    QVERIFY(RunningKelvora::inkPixels(shot, place, paperOf(window)) > 100);
    QVERIFY(kelvora.click(inNavigationBar(row, QStringLiteral("Back"))));
    QVERIFY(kelvora.waitForControl(QAccessible::StaticText, QStringLiteral("Settings")));
    QTRY_VERIFY(!kelvora.find(QAccessible::Role(role), shown));
}

// The colour of the screenshot at point, within a few steps of colour of expected.
bool near(const QImage &shot, QPoint point, QColor expected) {
    const QColor found = shot.pixelColor(point);
    return qAbs(found.red() - expected.red()) + qAbs(found.green() - expected.green()) +
               qAbs(found.blue() - expected.blue()) <=
           6;
}

// The first line of the editor's text and a blank point of its paper, and a blank point of the
// folder list, in the window's coordinates.
struct Places {
    QRect firstLine;
    QPoint editorPaper;
    QPoint listPaper;
};

Places placesOf(RunningKelvora &kelvora, QTextEdit *text) {
    QWidget *list = RunningKelvora::widgetOf(folderList(kelvora));
    const QTextBlock first = text->document()->firstBlock();
    const QRectF line = text->document()->documentLayout()->blockBoundingRect(first);
    QWidget *page = text->viewport();
    return {RunningKelvora::placeInWindow(
                page, line.toRect().translated(0, -text->verticalScrollBar()->value())),
            QPoint(page->mapTo(page->window(), QPoint(page->width() / 2, 0)).x(),
                   page->window()->height() - 60),
            QPoint(list->mapTo(list->window(), QPoint(list->width() / 2, 0)).x(),
                   list->window()->height() - 150)};
}

// Font size and line spacing stepped up, a paper colour typed on the colour wheel: once the
// settings close, the editor and the folder list show them.
void SettingsJourney::fontSizeSpacingAndPaperReachTheEditorAndTheList() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Hello.txt")),
             qPrintable(kelvora.describe()));
    QTextEdit *text = editor();
    QVERIFY(text);
    const int fontPixels = QFontInfo(text->font()).pixelSize();
    const auto secondParagraphTop = [text] {
        return text->document()
            ->documentLayout()
            ->blockBoundingRect(text->document()->firstBlock().next())
            .top();
    };
    const double spacing = secondParagraphTop();
    // The height of Hello's row in the folder list, once it is listed.
    const auto helloRowHeight = [&kelvora] {
        QAccessibleInterface *row = folderRow(kelvora, QStringLiteral("Hello"));
        return row ? row->rect().height() : 0;
    };
    QVERIFY2(waitForFolderRow(kelvora, QStringLiteral("Hello")), qPrintable(kelvora.describe()));
    const int rowHeight = helloRowHeight();

    QVERIFY(openSettingsScreen(kelvora, QStringLiteral("Fonts & Colors")));
    for (const QString &row : {QStringLiteral("Font Size"), QStringLiteral("Line Spacing")}) {
        QAccessibleInterface *stepper = kelvora.waitForControl(QAccessible::ListItem, row);
        QVERIFY2(stepper, qPrintable(kelvora.describe()));
        for (int step = 0; step < 2; ++step) {
            QVERIFY2(kelvora.click(RunningKelvora::findInside(stepper, QAccessible::Button,
                                                              QStringLiteral("Increase"))),
                     qPrintable(row));
        }
    }
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::ListItem, QStringLiteral("Normal/ Light Mode Colors"))));
    QVERIFY(kelvora.click(
        kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Background Color"))));
    QAccessibleInterface *hex =
        kelvora.waitForControl(QAccessible::EditableText, QStringLiteral("Hexadecimal Color"));
    QVERIFY2(hex, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(hex));
    kelvora.press(Qt::Key_A, Qt::ControlModifier);
    kelvora.type(QStringLiteral("FFF3D6\n"));
    QVERIFY(kelvora.click(
        inNavigationBar(QStringLiteral("Background Color"), QStringLiteral("Close"))));
    QTRY_VERIFY(!kelvora.find(QAccessible::EditableText, QStringLiteral("Hexadecimal Color")));

    // Larger type, wider spacing, taller rows; the new paper behind the text and the list.
    QTRY_VERIFY(QFontInfo(text->font()).pixelSize() > fontPixels);
    QTRY_VERIFY(secondParagraphTop() > spacing);
    QTRY_VERIFY(helloRowHeight() > rowHeight);
    const Places places = placesOf(kelvora, text);
    const QImage shot = kelvora.screenshot(QStringLiteral("journey5-size-spacing-paper"));
    const QColor paper(0xFF, 0xF3, 0xD6);
    QVERIFY(near(shot, places.editorPaper, paper));
    QVERIFY(near(shot, places.listPaper, paper));
    QVERIFY(RunningKelvora::inkPixels(shot, places.firstLine, paper) > 200);
}

// The dark appearance paints the document browser, the editor and the list dark, with the dark
// ink; turning "System Dark Mode" off paints the editor and the list light at once.
void SettingsJourney::lightAndDarkReachTheEditorAndTheList() {
    m_kelvora.reset();
    qputenv("KELVORA_APPEARANCE", "dark");
    launch();
    RunningKelvora &kelvora = *m_kelvora;
    QWidget *documents = RunningKelvora::widgetOf(
        kelvora.waitForControl(QAccessible::List, QStringLiteral("Documents")));
    QVERIFY2(documents, qPrintable(kelvora.describe()));
    const QImage browser = kelvora.screenshot(QStringLiteral("journey5-dark-browser"));
    for (QWidget *part : {documents, documents->window()}) {
        const QColor shown = ScreenPixels::commonest(
            browser, RunningKelvora::placeInWindow(part, part->rect()).intersected(browser.rect()));
        QVERIFY2(shown.lightness() < 60, qPrintable(shown.name()));
    }
    QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Hello.txt")),
             qPrintable(kelvora.describe()));
    QTextEdit *text = editor();
    QVERIFY(text);
    const QColor darkPaper(24, 25, 26);
    Places places = placesOf(kelvora, text);
    QImage shot = kelvora.screenshot(QStringLiteral("journey5-dark"));
    QVERIFY(near(shot, places.editorPaper, darkPaper));
    QVERIFY(near(shot, places.listPaper, darkPaper));
    // The dark ink is green.
    int green = 0;
    for (int y = places.firstLine.top(); y <= places.firstLine.bottom(); ++y) {
        for (int x = places.firstLine.left(); x <= places.firstLine.right(); ++x)
            green += near(shot, QPoint(x, y), QColor(0, 255, 0)) ? 1 : 0;
    }
    QVERIFY(green > 50);

    QVERIFY(openSettingsScreen(kelvora, QStringLiteral("Advanced")));
    QAccessibleInterface *dark =
        kelvora.waitForControl(QAccessible::CheckBox, QStringLiteral("System Dark Mode"));
    QVERIFY2(dark, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(dark));
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Close"))));
    QTRY_VERIFY(!kelvora.find(QAccessible::CheckBox, QStringLiteral("System Dark Mode")));

    places = placesOf(kelvora, text);
    shot = kelvora.screenshot(QStringLiteral("journey5-light"));
    QVERIFY(near(shot, places.editorPaper, Qt::white));
    QVERIFY(near(shot, places.listPaper, Qt::white));
    QVERIFY(RunningKelvora::inkPixels(shot, places.firstLine, Qt::white) > 200);
}

// A build made without a Dropbox app key says plainly that it cannot link, and where to read
// about it.
void SettingsJourney::linkingWithoutAnAppKeySaysWhereToLook() {
    if (!dropbox::ClientsManager::appKeyFromBuildSettings().isEmpty())
        QSKIP("This build was given a Dropbox app key.");
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(openSettingsFromTheToolbar(), qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(kelvora.find(QAccessible::ListItem, QStringLiteral("Dropbox"))));
    QVERIFY(kelvora.click(
        kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Link to Dropbox Account"))));
    QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
    QCOMPARE(platform::Alert::visibleAlerts().constFirst()->message(),
             QStringLiteral("This build of Kelvora cannot link to Dropbox: it was made without a "
                            "Dropbox app key. Kelvora's README explains how to give it one, under "
                            "“Linking to Dropbox”."));
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("OK"))));
    QTRY_VERIFY(platform::Alert::visibleAlerts().isEmpty());
}

QTEST_MAIN(SettingsJourney)
#include "tst_settings.moc"
