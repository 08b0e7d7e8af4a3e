#include "settings/SettingsFixture.h"

#include "platform/ui/desktop/DesktopServices.h"
#include "platform/ui/desktop/MailMessage.h"
#include "platform/ui/table/TableViewCell.h"
#include "settings/help/HelpDocumentSplit.h"
#include "settings/help/HelpSectionController.h"
#include "settings/help/PrivacySectionControllerTableViewController.h"
#include "settings/help/SingleHelpDocViewController.h"
#include "settings/kit/IFPreferencesModel.h"
#include "settings/kit/IFTextViewTableView.h"
#include "shell/drawing/CurrentAppearance.h"
#include "shell/support/StringAdditions.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>

namespace {

// Prints to a PDF file in place of a printer.
class PrintToFile : public platform::DesktopServices {
public:
    explicit PrintToFile(QString path)
        : m_path(std::move(path)) {}
    void chooseSaveLocation(QWidget *, const SaveRequest &,
                            std::function<void(const QString &)> done) override {
        done({});
    }
    void choosePrinter(QWidget *, QPrinter *printer, std::function<void(bool)> done) override {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_path);
        colorMode = printer->colorMode();
        docName = printer->docName();
        margins = printer->pageLayout().margins(QPageLayout::Point);
        done(true);
    }
    bool openUrl(const QUrl &) override { return false; }
    bool canSendMail() override { return false; }
    void sendMail(const platform::MailMessage &,
                  std::function<void(const platform::Error &)> done) override {
        done({});
    }
    QPrinter::ColorMode colorMode = QPrinter::Color;
    QString docName;
    QMarginsF margins;

private:
    QString m_path;
};

QStringList rowTexts(IFGenericTableViewController *screen) {
    QStringList texts;
    platform::TableView *table = screen->tableView();
    for (int row = 0; row < table->numberOfRowsInSection(0); ++row)
        texts.append(table->cellForRowAtIndexPath({0, row})->textLabel()->text());
    return texts;
}

} // namespace

class HelpScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitAtHeadings_data();
    void splitAtHeadings();
    void documentsAreBundled();
    void sectionsOpenOneLevelDown();
    void printingPrintsTheWholeHelpInGrey();
    void singlePageShowsTheWholeHelp();
    void darkPageIsWrapped();
    void screenshots_data();
    void screenshots();
};

void HelpScreensTest::splitAtHeadings_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("intro");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("intro and sections")
        << "\n<p>Hello</p>\n<h1>One &amp; "
           "&quot;Two&quot;</h1>\n<p>a</p>\n\n<p>b</p>\n<h1>Three</h1>"
        << "<h1>"
        << "<p>Hello</p>" << QStringList{"One & &quot;Two&quot;", "Three"}
        << QStringList{"\n<p>a</p>\n\n<p>b</p>", ""};
    QTest::newRow("heading first") << "<h1>Only</h1>\n<p>x</p>"
                                   << "<h1>"
                                   << "" << QStringList{"Only"} << QStringList{"\n<p>x</p>"};
    QTest::newRow("no heading") << "<p>x</p>\n<h2>Sub</h2>"
                                << "<h1>"
                                << "<p>x</p>\n<h2>Sub</h2>" << QStringList{} << QStringList{};
    QTest::newRow("subsection screen")
        << "<p>x</p>\n<h2>Sub</h2>"
        << "none"
        << "<p>x</p>\n<h2>Sub</h2>" << QStringList{} << QStringList{};
    QTest::newRow("short heading line") << "<h1>x"
                                        << "<h1>"
                                        << "" << QStringList{""} << QStringList{""};
}

void HelpScreensTest::splitAtHeadings() {
    QFETCH(QString, html);
    QFETCH(QString, prefix);
    QFETCH(QString, intro);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, texts);
    const HelpDocumentSplit split = HelpDocumentSplit::split(html, prefix);
    QCOMPARE(split.intro, intro);
    QStringList gotTitles, gotTexts;
    for (const auto &section : split.sections) {
        gotTitles.append(section.title);
        gotTexts.append(section.htmlText);
    }
    QCOMPARE(gotTitles, titles);
    QCOMPARE(gotTexts, texts);
}

void HelpScreensTest::documentsAreBundled() {
    const QString help = DocumentSectionController::documentHTML(QStringLiteral("Help"));
    QVERIFY(help.contains(QStringLiteral("<h1>Fonts &amp; Colors</h1>")));
    QVERIFY(!DocumentSectionController::documentHTML(QStringLiteral("Privacy")).isEmpty());
    QVERIFY(DocumentSectionController::documentHTML(QStringLiteral("../Help")).isNull());
    const QString page = DocumentSectionController::pageFromTemplate(QStringLiteral("A <b>"),
                                                                     QStringLiteral("<p>x</p>"));
    QVERIFY(page.contains(QStringLiteral("<title>A &lt;b&gt;</title>")));
    QVERIFY(page.contains(QStringLiteral("<p>x</p>")));
    QVERIFY(!page.contains(QStringLiteral("PAGE_BODY")));
}

void HelpScreensTest::sectionsOpenOneLevelDown() {
    SettingsFixture app("phone", 400);
    auto *help = new HelpSectionController();
    help->setModel(std::make_shared<IFPreferencesModel>());
    QPointer<platform::NavigationController> navigation = new platform::NavigationController(help);
    app.present(navigation);
    QVERIFY(help->hasIntro());
    const QStringList rows = rowTexts(help);
    QCOMPARE(rows.first(), QString());
    QCOMPARE(rows.mid(1), help->sectionTitles());
    QVERIFY(help->sectionTitles().contains(QStringLiteral("Fonts & Colors")));
    QVERIFY(help->sectionWebView());
    QVERIFY(help->sectionWebView()->toPlainText().contains(QStringLiteral("Kelvora")));
    // The intro row takes the page's height.
    QVERIFY(help->tableView()->cellForRowAtIndexPath({0, 0})->height() > 44);
    const QList<QAction *> tools = navigation->toolbarItems(help);
    QCOMPARE(tools.size(), 2);
    QCOMPARE(tools.at(0)->text(), QStringLiteral("Print"));
    QCOMPARE(tools.at(1)->text(), QStringLiteral("View As a Page"));

    const int writing = int(help->sectionTitles().indexOf(QStringLiteral("Writing")));
    help->tableView()->tapRowAtIndexPath({0, writing + 1});
    auto *section = qobject_cast<HelpSectionController *>(navigation->topViewController());
    QVERIFY(section);
    QCOMPARE(section->title(), QStringLiteral("Writing"));
    QCOMPARE(section->subheaderPrefix(), QStringLiteral("<h2>"));
    QVERIFY(section->sectionTitles().contains(QStringLiteral("Writing aids")));
    QCOMPARE(navigation->toolbarItems(section).size(), 2);
    section->openSection(0);
    auto *subsection = qobject_cast<HelpSectionController *>(navigation->topViewController());
    QCOMPARE(subsection->subheaderPrefix(), QStringLiteral("none"));
    QVERIFY(subsection->sectionTitles().isEmpty());
    QCOMPARE(subsection->tableView()->numberOfRowsInSection(0), 1);

    auto *privacy = new PrivacySectionControllerTableViewController();
    QCOMPARE(privacy->title(), QStringLiteral("Privacy Policy"));
    navigation->pushViewController(privacy, false);
    QVERIFY(navigation->toolbarItems(privacy).isEmpty());
    QVERIFY(!privacy->sectionTitles().isEmpty());
    // Done closes the whole settings.
    navigation->rightBarButtonItem(privacy)->trigger();
    QTRY_VERIFY(!navigation);
}

void HelpScreensTest::printingPrintsTheWholeHelpInGrey() {
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("help.pdf"));
    PrintToFile printing(pdf);
    platform::DesktopServices::install(&printing);
    SettingsFixture app("phone", 400);
    HelpSectionController section(QStringLiteral("Writing"), QStringLiteral("<h2>"),
                                  QStringLiteral("<p>only this</p>"));
    section.printContent();
    platform::DesktopServices::install(nullptr);
    QCOMPARE(printing.colorMode, QPrinter::GrayScale);
    QCOMPARE(printing.docName, QStringLiteral("Kelvora Help Docs"));
    QCOMPARE(printing.margins, QMarginsF(72, 72, 72, 72));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // The whole help runs to more than one page.
    QVERIFY(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                bytes.count("/Type /Page ") + bytes.count("/Type/Page") >
            1);
}

void HelpScreensTest::singlePageShowsTheWholeHelp() {
    SettingsFixture app("pad", 1024);
    auto *help = new HelpSectionController();
    QPointer<platform::NavigationController> navigation = new platform::NavigationController(help);
    app.present(navigation);
    help->showHelp();
    auto *sheet = qobject_cast<platform::NavigationController *>(help->presentedViewController());
    QVERIFY(sheet);
    auto *page = qobject_cast<SingleHelpDocViewController *>(sheet->topViewController());
    QVERIFY(page);
    QVERIFY(page->title().startsWith(QStringLiteral("Kelvora Help Doc")));
    const QString text = page->webView()->toPlainText();
    QVERIFY(text.contains(QStringLiteral("Syncing with Dropbox")));
    QVERIFY(text.contains(QStringLiteral("Writing aids")));
    QCOMPARE(sheet->toolbarItems(page).first()->text(), QStringLiteral("Print"));
    sheet->rightBarButtonItem(page)->trigger();
    QTRY_VERIFY(!help->presentedViewController());
    QVERIFY(navigation);
}

void HelpScreensTest::darkPageIsWrapped() {
    QFont font(QStringLiteral("Sans"));
    font.setPointSizeF(8);
    const QString page =
        DocumentSectionController::htmlFromBodyString(QStringLiteral("<p>x</p>"), font, Qt::white);
    const QStringList lines = page.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines.at(3),
             QStringLiteral("body {font-family: \"Sans\"; font-size: 8; color:#FFFFFF;}"));
    QCOMPARE(lines.at(6), QStringLiteral("<body><p>x</p></body>"));
    const QString grey = DocumentSectionController::htmlFromBodyString(
        QString(), font, QColor::fromRgbF(0.5f, 0.5f, 0.5f));
    QVERIFY(grey.contains(QStringLiteral("color:#7F7F7F;")));
}

void HelpScreensTest::screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("help-light") << false;
    QTest::newRow("help-dark") << true;
}

// The help's top screen in either appearance: the introduction and the section rows in ink on
// the rows' colour, the grouped background around them.
void HelpScreensTest::screenshots() {
    QFETCH(bool, dark);
    SettingsFixture app("pad", 1024);
    CurrentAppearance::setAppearance(dark ? platform::Device::Appearance::Dark
                                          : platform::Device::Appearance::Light);
    const auto restore =
        qScopeGuard([] { CurrentAppearance::setAppearance(platform::Device::Appearance::Light); });
    auto *help = new HelpSectionController();
    auto *navigation = new platform::NavigationController(help);
    app.present(navigation);
    QCoreApplication::processEvents();
    const QImage shot = app.window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder =
        QDir(qEnvironmentVariable("KELVORA_BUILD_DIR", QDir::tempPath())).filePath("screenshots");
    QVERIFY(QDir().mkpath(folder));
    shot.save(QDir(folder).filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png"));

    const QColor background = dark ? QColor(0, 0, 0) : QColor(242, 242, 247);
    const QColor cellColor = dark ? QColor(28, 28, 30) : QColor(255, 255, 255);
    const QColor ink = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    const auto place = [&app](const QWidget *widget) {
        return QRect(widget->mapTo(app.window(), QPoint(0, 0)), widget->size());
    };
    platform::TableView *table = help->tableView();
    const int sections = table->numberOfSections();
    QVERIFY(sections > 0);
    // The introduction: its words in ink on the rows' colour.
    const QRect intro = place(table->cellForRowAtIndexPath({0, 0}));
    QCOMPARE(ScreenPixels::commonest(shot, intro), cellColor);
    QVERIFY(ScreenPixels::pixelsNear(shot, intro, ink, 120) > 500);
    // Each section's row: its title in ink on the rows' colour.
    int rows = 0;
    for (int section = 0; section < sections; ++section) {
        for (int row = 0; row < table->numberOfRowsInSection(section); ++row) {
            const platform::TableViewCell *cell = table->cellForRowAtIndexPath({section, row});
            if (!cell || cell->textLabel()->text().isEmpty() || !cell->isVisible())
                continue;
            ++rows;
            QCOMPARE(ScreenPixels::commonest(shot, place(cell)), cellColor);
            QVERIFY2(ScreenPixels::pixelsNear(shot, place(cell->textLabel()), ink, 120) > 50,
                     qPrintable(cell->textLabel()->text()));
        }
    }
    QVERIFY(rows >= 3);
    // Below the last row: the grouped background.
    const QRect tablePlace = place(table);
    const QRect below(tablePlace.left(), tablePlace.bottom() - 40, tablePlace.width(), 30);
    QCOMPARE(ScreenPixels::commonest(shot, below), background);
}

QTEST_MAIN(HelpScreensTest)
#include "tst_helpscreens.moc"
