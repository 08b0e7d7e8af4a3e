#include "JourneySteps.h"
#include "RunningKelvora.h"

#include "folders/FolderServices.h"
#include "platform/ui/Window.h"
#include "store/PathController.h"
#include "store/ShadowMetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

using namespace JourneySteps;

namespace {

QRect onScreen(const QWidget *window) {
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

const QStringList FolderMenuRows{
    QStringLiteral("Rename"), QStringLiteral("Import From Cloud Storage"),
    QStringLiteral("Sync All Now"), QStringLiteral("Sync This Folder")};

} // namespace

// The folder list as a user works it: the title menu and each of its rows, the window after a
// menu closes, a second menu after the first.
class FolderListJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void aClickOutsideTheMenuClosesItAndTheWindowAnswers();
    void aPlaceholderRowShowsItsAlertAndOpensNothing_data();
    void aPlaceholderRowShowsItsAlertAndOpensNothing();

private:
    bool menuShown() const;
    void makePlaceholders();

    std::unique_ptr<RunningKelvora> m_kelvora;
};

void FolderListJourney::init() {
    m_kelvora = std::make_unique<RunningKelvora>();
    QVERIFY(m_kelvora->launch());
    makePlaceholders();
    QVERIFY2(m_kelvora->openFromDocumentBrowser(QStringLiteral("Hello.txt")),
             qPrintable(m_kelvora->describe()));
    QTRY_VERIFY(folderRowNames(*m_kelvora).contains(QStringLiteral("Tips & Tricks")));
}

// Empty files standing for server files: one waiting for its download, one of a type that is
// not synced. No user action makes them, so the store is told directly.
void FolderListJourney::makePlaceholders() {
    PathController *store = FolderServices::currentPathController();
    QVERIFY(store);
    for (const auto &[name, state] :
         {std::pair{QStringLiteral("Waiting.txt"), PathStateTemporaryPlaceholder},
          std::pair{QStringLiteral("Elsewhere.txt"), PathStatePermanentPlaceholder}}) {
        const QString path = m_kelvora->documentsPath() + QLatin1Char('/') + name;
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        ShadowMetadata *record = store->shadowMetadataForLocalPath(path, true);
        QVERIFY(record);
        record->setLastSyncName(name);
        record->setPathState(state);
    }
}

void FolderListJourney::cleanup() {
    m_kelvora.reset();
}

bool FolderListJourney::menuShown() const {
    return m_kelvora->find(QAccessible::ListItem, QStringLiteral("Sync This Folder")) != nullptr;
}

void FolderListJourney::aClickOutsideTheMenuClosesItAndTheWindowAnswers() {
    RunningKelvora &kelvora = *m_kelvora;
    platform::Window *window = kelvora.window();
    const QString hello = editorText(kelvora);
    QVERIFY(hello.startsWith(QStringLiteral("Hello, and welcome")));
    // The keyboard is in the folder list (the open document's row keeps it open).
    QVERIFY(clickFolderRow(kelvora, QStringLiteral("Hello")));
    QWidget *list = RunningKelvora::widgetOf(folderList(kelvora));
    QVERIFY(list);
    QTRY_VERIFY(list->isAncestorOf(RunningKelvora::focusWidget()) ||
                list == RunningKelvora::focusWidget());

    QVERIFY2(kelvora.click(folderMenuButton(kelvora)), qPrintable(kelvora.describe()));
    QList<QRect> rowPlaces;
    for (const QString &name : FolderMenuRows) {
        QAccessibleInterface *row = kelvora.waitForControl(QAccessible::ListItem, name);
        QVERIFY2(row, qPrintable(name + QLatin1Char('\n') + kelvora.describe()));
        rowPlaces.append(row->rect().translated(-onScreen(window).topLeft()));
    }
    // The whole menu is in the window, its panel's border too, and each row's text stays
    // inside its row: nothing is drawn along a row's top and bottom edges.
    QAccessibleInterface *menu =
        kelvora.find(QAccessible::ListItem, FolderMenuRows.first())->parent();
    const QRect panel =
        menu->rect().translated(-onScreen(window).topLeft()).adjusted(-10, -10, 10, 10);
    QVERIFY2(window->rect().contains(panel), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                            .arg(panel.x())
                                                            .arg(panel.y())
                                                            .arg(panel.width())
                                                            .arg(panel.height())));
    const QImage menuShot = kelvora.screenshot(QStringLiteral("journey2-folder-title-menu"));
    const QColor paper = window->palette().color(QPalette::Window);
    for (qsizetype index = 0; index < rowPlaces.size(); ++index) {
        const QRect row = rowPlaces[index];
        QVERIFY2(RunningKelvora::inkPixels(menuShot, row.adjusted(12, 3, -12, -3), paper) > 50,
                 qPrintable(FolderMenuRows[index]));
        QCOMPARE(RunningKelvora::inkPixels(
                     menuShot, QRect(row.left() + 12, row.top(), row.width() - 24, 2), paper),
                 0);
        QCOMPARE(
            RunningKelvora::inkPixels(
                menuShot, QRect(row.left() + 12, row.bottom() - 1, row.width() - 24, 2), paper),
            0);
    }

    // A click on the editor's text closes the menu and does nothing else: the editor gets
    // neither the keyboard nor a new caret place.
    QAccessibleInterface *text =
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"));
    auto *surface = qobject_cast<QTextEdit *>(RunningKelvora::widgetOf(text));
    QVERIFY(surface);
    const int caret = surface->textCursor().position();
    QVERIFY(kelvora.click(text));
    QTRY_VERIFY(!menuShown());
    QCOMPARE(editorText(kelvora), hello);
    QVERIFY(!surface->hasFocus());
    QCOMPARE(surface->textCursor().position(), caret);

    // The window answers the next click: the other sample opens.
    QVERIFY(clickFolderRow(kelvora, QStringLiteral("Tips & Tricks")));
    const QString tips = readText(kelvora.documentsPath() + QStringLiteral("/Tips & Tricks.txt"));
    QVERIFY(!tips.isEmpty());
    QTRY_COMPARE(editorText(kelvora), tips);

    // A second menu opens, and Escape closes it.
    QVERIFY(kelvora.click(folderMenuButton(kelvora)));
    QTRY_VERIFY(menuShown());
    kelvora.press(Qt::Key_Escape);
    QTRY_VERIFY(!menuShown());
    QVERIFY(clickFolderRow(kelvora, QStringLiteral("Hello")));
    QTRY_COMPARE(editorText(kelvora), hello);
    kelvora.screenshot(QStringLiteral("journey2-after-menus"));
}

void FolderListJourney::aPlaceholderRowShowsItsAlertAndOpensNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("waiting for its download") << QStringLiteral("Waiting");
    QTest::newRow("of a type not synced") << QStringLiteral("Elsewhere");
}

void FolderListJourney::aPlaceholderRowShowsItsAlertAndOpensNothing() {
    QFETCH(QString, name);
    RunningKelvora &kelvora = *m_kelvora;
    const QString hello = editorText(kelvora);
    QTRY_VERIFY(folderRow(kelvora, name));
    QVERIFY(clickFolderRow(kelvora, name));

    QAccessibleInterface *ok = kelvora.waitForControl(QAccessible::Button, QStringLiteral("OK"));
    QVERIFY2(ok, qPrintable(kelvora.describe()));
    QWidget *panel = RunningKelvora::widgetOf(ok)->parentWidget()->parentWidget();
    QStringList shown;
    for (const QLabel *label : panel->findChildren<QLabel *>())
        shown.append(label->text());
    QCOMPARE(shown, QStringList{QStringLiteral("“%1.txt” is downloading from Dropbox and can't be "
                                               "opened until the download is complete.")
                                    .arg(name)});
    kelvora.screenshot(QStringLiteral("journey2-placeholder-") + name.toLower());
    QVERIFY(kelvora.click(ok));
    QTRY_VERIFY(!kelvora.find(QAccessible::Button, QStringLiteral("OK")));
    // Nothing opened: the editor still shows the document it showed, and the window answers.
    QCOMPARE(editorText(kelvora), hello);
    QVERIFY(clickFolderRow(kelvora, QStringLiteral("Tips & Tricks")));
    QTRY_COMPARE(editorText(kelvora),
                 readText(kelvora.documentsPath() + QStringLiteral("/Tips & Tricks.txt")));
}

QTEST_MAIN(FolderListJourney)
#include "tst_folderlist.moc"
