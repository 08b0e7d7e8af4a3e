#include "JourneySteps.h"
#include "RunningKelvora.h"

#include "folders/FolderServices.h"
#include "folders/PathView.h"
#include "folders/PathViewWrapper.h"
#include "platform/ui/Window.h"
#include "shell/views/Titlebar.h"
#include "store/PathController.h"
#include "store/ShadowMetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

using namespace JourneySteps;

// What a pane shows where, as a user meets it: an alert's whole message and full-size buttons,
// the search bar's controls under the scroll-to-top strip, the editor's title bar while
// typewriter scrolling moves the text.
class PaneJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void alertsShowTheirMessageWhole();
    void anAlertShowsALongNameWhole_data();
    void anAlertShowsALongNameWhole();
    void theSearchBarAnswersUnderTheScrollToTopStrip();
    void theTitleBarStaysAtTheTopWithTypewriterScrolling();
    void titlesAreElidedOnlyWhenTheyDoNotFit_data();
    void titlesAreElidedOnlyWhenTheyDoNotFit();
    void aRenamedTitleIsLaidOutForItsNewName();

private:
    bool openHello();
    void stepFontSizeUp(int steps);
    QWidget *editorTitleBar() const;

    std::unique_ptr<RunningKelvora> m_kelvora;
};

void PaneJourney::init() {
    m_kelvora = std::make_unique<RunningKelvora>();
    QVERIFY(m_kelvora->launch());
}

void PaneJourney::cleanup() {
    m_kelvora.reset();
}

bool PaneJourney::openHello() {
    return m_kelvora->openFromDocumentBrowser(QStringLiteral("Hello.txt"));
}

QWidget *PaneJourney::editorTitleBar() const {
    QAccessibleInterface *title = titleOf(*m_kelvora, QStringLiteral("Document title"));
    return title ? RunningKelvora::widgetOf(title->parent()) : nullptr;
}

void PaneJourney::stepFontSizeUp(int steps) {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    for (int step = 0; step < steps; ++step)
        kelvora.press(Qt::Key_1, Qt::ControlModifier);
}

// The title view of a pane ("Folder title", "Document title") as a screen reader finds it.
PathViewWrapper *titleView(RunningKelvora &kelvora, const QString &name) {
    return qobject_cast<PathViewWrapper *>(RunningKelvora::widgetOf(titleOf(kelvora, name)));
}

// Where the title lies against its bar's buttons: empty when it stays clear of them, else
// what it overlaps.
QString overlappedButtons(const PathViewWrapper *title) {
    const auto *bar = qobject_cast<const shell::Titlebar *>(title->parentWidget());
    if (!bar)
        return QStringLiteral("no title bar");
    QStringList overlapped;
    for (const shell::Button *button : {bar->leftButton(), bar->rightButton()}) {
        if (button && button->isVisible() && button->geometry().intersects(title->geometry()))
            overlapped.append(button->accessibleName());
    }
    return overlapped.join(QStringLiteral(", "));
}

namespace {

const QString LongName =
    QStringLiteral("A title far longer than any pane of this window could show whole at this size");

} // namespace

void PaneJourney::titlesAreElidedOnlyWhenTheyDoNotFit_data() {
    QTest::addColumn<QString>("document"); // the document opened
    QTest::addColumn<QString>("folder");   // the folder the folder list then shows, if another
    QTest::addColumn<QString>("title");    // the pane's title: "Folder title" or "Document title"
    QTest::addColumn<int>("fontSteps");
    QTest::addColumn<bool>("elided");
    const QString hello = QStringLiteral("Hello.txt");
    const QString folder = QStringLiteral("Folder title");
    const QString document = QStringLiteral("Document title");
    QTest::newRow("folder list usual size") << hello << QString() << folder << 0 << false;
    // Beside its one button, the title takes the free side rather than being elided.
    QTest::newRow("folder list large size") << hello << QString() << folder << 5 << false;
    QTest::newRow("long folder name large size")
        << hello << QStringLiteral("Letters and Correspondence") << folder << 6 << true;
    QTest::newRow("document large size") << hello << QString() << document << 6 << false;
    QTest::newRow("long document name large size")
        << LongName + QStringLiteral(".txt") << QString() << document << 6 << true;
}

// A pane's title shows whole wherever it fits between the bar's buttons, elided only where it
// does not, and never over a button.
void PaneJourney::titlesAreElidedOnlyWhenTheyDoNotFit() {
    QFETCH(QString, document);
    QFETCH(QString, folder);
    QFETCH(QString, title);
    QFETCH(int, fontSteps);
    QFETCH(bool, elided);
    RunningKelvora &kelvora = *m_kelvora;
    const QString documents = kelvora.documentsPath();
    QVERIFY(QDir().mkpath(documents + QStringLiteral("/Letters and Correspondence")));
    QVERIFY(QFile::copy(documents + QStringLiteral("/Hello.txt"),
                        documents + QLatin1Char('/') + LongName + QStringLiteral(".txt")));
    QVERIFY2(kelvora.openFromDocumentBrowser(document), qPrintable(kelvora.describe()));
    stepFontSizeUp(fontSteps);
    if (!folder.isEmpty()) {
        QVERIFY(clickFolderRow(kelvora, folder));
        QTRY_VERIFY(folderRowNames(kelvora).isEmpty());
    }

    PathViewWrapper *view = titleView(kelvora, title);
    QVERIFY2(view, qPrintable(kelvora.describe()));
    PathView *field = view->pathView();
    const QString drawn = field->drawnTitle();
    QVERIFY(!drawn.isEmpty());
    if (elided) {
        QTRY_VERIFY2(field->shownTitle() != drawn, qPrintable(field->shownTitle()));
        QVERIFY(field->shownTitle().endsWith(QChar(0x2026)));
    } else {
        QTRY_COMPARE(field->shownTitle(), drawn);
    }
    QCOMPARE(overlappedButtons(view), QString());
    const QImage shot = kelvora.screenshot(
        QStringLiteral("journey-title-") +
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY(inkIn(shot, field) > 100);
}

// A title renamed to a longer name takes the room the new name needs at once.
void PaneJourney::aRenamedTitleIsLaidOutForItsNewName() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(openHello(), qPrintable(kelvora.describe()));
    stepFontSizeUp(6);
    PathViewWrapper *view = titleView(kelvora, QStringLiteral("Document title"));
    QVERIFY2(view, qPrintable(kelvora.describe()));
    const int centredWidth = view->width();

    QVERIFY(kelvora.click(RunningKelvora::findInside(QAccessible::queryAccessibleInterface(view),
                                                     QAccessible::Button,
                                                     QStringLiteral("Document Menu"))));
    QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Rename"))));
    QTRY_VERIFY(RunningKelvora::focusWidget() == view->pathView());
    // Wider than the title's centred place, narrower than the room beside the search button.
    const QString name = QStringLiteral("A letter to my dear aunt");
    kelvora.type(name);
    // The field grows with the name as it is typed.
    QTRY_VERIFY(view->width() > centredWidth);
    QCOMPARE(overlappedButtons(view), QString());
    kelvora.type(QStringLiteral("\n"));
    QTRY_VERIFY(QFileInfo::exists(kelvora.documentsPath() + QLatin1Char('/') + name +
                                  QStringLiteral(".txt")));
    QTRY_VERIFY(RunningKelvora::focusWidget() != view->pathView());
    PathView *field = view->pathView();
    QCOMPARE(field->text(), name);
    QTRY_COMPARE(field->shownTitle(), field->drawnTitle());
    QVERIFY(view->width() > centredWidth);
    QCOMPARE(overlappedButtons(view), QString());
    const QImage shot = kelvora.screenshot(QStringLiteral("journey-title-renamed"));
    QVERIFY(inkIn(shot, field) > 100);
}

void PaneJourney::alertsShowTheirMessageWhole() {
    RunningKelvora &kelvora = *m_kelvora;
    // A row standing for a server file of a type not synced: its alert has a long message.
    const QString path = kelvora.documentsPath() + QStringLiteral("/Elsewhere.txt");
    QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    ShadowMetadata *record =
        FolderServices::currentPathController()->shadowMetadataForLocalPath(path, true);
    QVERIFY(record);
    record->setLastSyncName(QStringLiteral("Elsewhere.txt"));
    record->setPathState(PathStatePermanentPlaceholder);
    QVERIFY2(openHello(), qPrintable(kelvora.describe()));
    QTRY_VERIFY(folderRow(kelvora, QStringLiteral("Elsewhere")));
    QVERIFY(clickFolderRow(kelvora, QStringLiteral("Elsewhere")));
    QAccessibleInterface *ok = kelvora.waitForControl(QAccessible::Button, QStringLiteral("OK"));
    QVERIFY2(ok, qPrintable(kelvora.describe()));
    const QString message = QStringLiteral("“Elsewhere.txt” is downloading from Dropbox and can't "
                                           "be opened until the download is complete.");
    QTRY_COMPARE(alertShownWhole(ok), QStringList{message});
    // The message's last line is drawn, not only laid out.
    const QImage shot = kelvora.screenshot(QStringLiteral("journey-alert-placeholder"));
    const QWidget *label = alertLabel(ok, message);
    QVERIFY(label);
    const QRect lastLine(0, label->height() - label->fontMetrics().height(), label->width(),
                         label->fontMetrics().height());
    QVERIFY(inkIn(shot, label, lastLine) > 20);
    QVERIFY(kelvora.click(ok));
    QTRY_VERIFY(!kelvora.find(QAccessible::Button, QStringLiteral("OK")));

    // A rename to a name that is taken: the error names it in full.
    QVERIFY(kelvora.click(titleOf(kelvora, QStringLiteral("Document title"))));
    QAccessibleInterface *rename =
        kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Rename"));
    QVERIFY2(rename, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(rename));
    QTRY_VERIFY(qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    kelvora.type(QStringLiteral("Tips & Tricks\n"));
    ok = kelvora.waitForControl(QAccessible::Button, QStringLiteral("OK"));
    QVERIFY2(ok, qPrintable(kelvora.describe()));
    QTRY_COMPARE(alertShownWhole(ok),
                 QStringList{QStringLiteral("The name “Tips & Tricks” is already taken or invalid. "
                                            "Please choose a different name.")});
    kelvora.screenshot(QStringLiteral("journey-alert-rename"));
    QVERIFY(kelvora.click(ok));
    QTRY_VERIFY(!kelvora.find(QAccessible::Button, QStringLiteral("OK")));
    QVERIFY(QFile::exists(kelvora.documentsPath() + QStringLiteral("/Hello.txt")));
}

void PaneJourney::anAlertShowsALongNameWhole_data() {
    QTest::addColumn<QSize>("window");
    // Whether the alert's texts need more height than the window has, and scroll.
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("wide window") << QSize(1024, 768) << false;
    QTest::newRow("narrow window") << QSize(300, 768) << false;
    QTest::newRow("low window") << QSize(1024, 150) << true;
}

// The alert that refuses a name of 255 bytes without a space (with its extension, too long a
// name) wraps the name inside the alert: every line of its message shows whole, in every window
// the alert fits in; in a window too low for it, the message scrolls to its last line, and the
// button stays whole below it.
void PaneJourney::anAlertShowsALongNameWhole() {
    QFETCH(QSize, window);
    QFETCH(bool, scrolls);
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(openHello(), qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(titleOf(kelvora, QStringLiteral("Document title"))));
    QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Rename"))));
    QTRY_VERIFY(qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    const QString name(255, QLatin1Char('x'));
    kelvora.type(name + QLatin1Char('\n'));
    QAccessibleInterface *ok = kelvora.waitForControl(QAccessible::Button, QStringLiteral("OK"));
    QVERIFY2(ok, qPrintable(kelvora.describe()));
    kelvora.window()->resize(window);
    const QString message =
        QStringLiteral("The name “%1” is already taken or invalid. Please choose a different name.")
            .arg(name);
    QLabel *label = alertLabel(ok, message);
    QVERIFY(label);
    // What of the message the user sees through the alert.
    const auto seen = [label](const QRect &part) {
        return (QRegion(part) - label->visibleRegion()).isEmpty();
    };
    QTRY_COMPARE(seen(label->rect()), !scrolls);
    // The button whole in the panel, the panel inside the window.
    QTRY_COMPARE(alertShownWhole(ok), QStringList{message});

    // The message takes at least the lines its characters fill at its width, and is seen from
    // its first line down.
    const QFontMetrics metrics(label->font());
    const QRect filled = metrics.boundingRect(QRect(0, 0, label->width(), 1 << 20),
                                              Qt::AlignHCenter | Qt::TextWrapAnywhere, message);
    QVERIFY2(label->height() >= filled.height(),
             qPrintable(QStringLiteral("%1 < %2").arg(label->height()).arg(filled.height())));
    const auto line = [&](bool last) {
        return QRect(0, last ? label->height() - metrics.height() : 0, label->width(),
                     metrics.height());
    };
    QVERIFY(seen(line(false)));
    QImage shot = kelvora.screenshot(QStringLiteral("journey-alert-long-name-") +
                                     QString::number(window.width()) + QLatin1Char('x') +
                                     QString::number(window.height()));
    QVERIFY(inkIn(shot, label, line(false)) > 20);
    if (scrolls) {
        // The user scrolls the message down with its scroll bar's arrow.
        QScrollBar *bar = nullptr;
        for (QScrollBar *each : alertPanel(ok)->findChildren<QScrollBar *>()) {
            if (each->isVisible())
                bar = each;
        }
        QVERIFY(bar && bar->orientation() == Qt::Vertical);
        const QPoint arrow = RunningKelvora::placeInWindow(bar, bar->rect()).bottomLeft() +
                             QPoint(bar->width() / 2, -bar->width() / 2);
        QVERIFY(RunningKelvora::waitFor([&] {
            kelvora.clickAt(kelvora.window(), arrow);
            return seen(line(true));
        }));
        shot = kelvora.screenshot(QStringLiteral("journey-alert-long-name-scrolled"));
    }
    QVERIFY(seen(line(true)));
    QVERIFY(inkIn(shot, label, line(true)) > 20);
    QVERIFY(kelvora.click(ok));
    QTRY_VERIFY(!kelvora.find(QAccessible::Button, QStringLiteral("OK")));
}

void PaneJourney::theSearchBarAnswersUnderTheScrollToTopStrip() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(openHello(), qPrintable(kelvora.describe()));
    // The smallest font makes the bars so low that the search bar's field and buttons reach up
    // into the strip along the top of the pane.
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    for (int step = 0; step < 12; ++step)
        kelvora.press(Qt::Key_2, Qt::ControlModifier);
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Search Folder"))));
    QLineEdit *field = nullptr;
    QTRY_VERIFY(field = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    QCOMPARE(field->accessibleName(), QStringLiteral("Search Folder"));
    kelvora.type(QStringLiteral("you"));

    // The strip along the top of the pane the search bar lies in.
    QAccessibleInterface *strip = nullptr;
    for (QAccessibleInterface *up = QAccessible::queryAccessibleInterface(field); up && !strip;
         up = up->parent())
        strip = RunningKelvora::findInside(up, QAccessible::Button,
                                           QStringLiteral("Scroll Folder to Top"));
    QVERIFY2(strip, qPrintable(kelvora.describe()));
    QWidget *window = kelvora.window();
    const auto underTheStrip = [&](QAccessibleInterface *control) {
        const QPoint origin = window->mapToGlobal(QPoint(0, 0));
        return control->rect().translated(-origin).intersected(strip->rect().translated(-origin));
    };

    // The text takes the keyboard; a click on the field where the strip lies gives it back.
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(!field->hasFocus());
    const QRect fieldPart = underTheStrip(QAccessible::queryAccessibleInterface(field));
    QVERIFY(!fieldPart.isEmpty());
    kelvora.clickAt(window, fieldPart.center());
    QTRY_VERIFY(field->hasFocus());

    // The field's Clear button, pressed where the strip lies, empties it.
    QAccessibleInterface *clear = RunningKelvora::findInside(
        QAccessible::queryAccessibleInterface(field), QAccessible::Button, QStringLiteral("Clear"));
    QVERIFY(clear);
    const QRect clearPart = underTheStrip(clear);
    QVERIFY(!clearPart.isEmpty());
    QCOMPARE(field->text(), QStringLiteral("you"));
    kelvora.clickAt(window, clearPart.center());
    QTRY_COMPARE(field->text(), QString());
    kelvora.screenshot(QStringLiteral("journey-search-under-strip"));
}

void PaneJourney::theTitleBarStaysAtTheTopWithTypewriterScrolling() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(openHello(), qPrintable(kelvora.describe()));
    QWidget *bar = editorTitleBar();
    QVERIFY(bar);
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    kelvora.press(Qt::Key_Home, Qt::ControlModifier);
    kelvora.press(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    // Each line typed near the top keeps the caret at mid-height, and the title bar where it is.
    for (int line = 1; line <= 6; ++line) {
        kelvora.type(QStringLiteral("Line %1\n").arg(line));
        QCoreApplication::processEvents();
        QCOMPARE(bar->y(), 0);
    }
    const QImage shot = kelvora.screenshot(QStringLiteral("journey-typewriter-title"));
    QVERIFY(inkIn(shot, bar) > 20);
    // Further down the text scrolls on, and the bar with it: up, never down into the text.
    for (int line = 7; line <= 40; ++line) {
        kelvora.type(QStringLiteral("Line %1\n").arg(line));
        QCoreApplication::processEvents();
        QVERIFY2(bar->y() <= 0, qPrintable(QString::number(bar->y())));
    }
    QTRY_VERIFY(readText(kelvora.documentsPath() + QStringLiteral("/Hello.txt"))
                    .startsWith(QStringLiteral("Line 1\nLine 2\n")));
}

QTEST_MAIN(PaneJourney)
#include "tst_panes.moc"
