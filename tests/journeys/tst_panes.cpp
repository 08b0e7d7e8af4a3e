#include "JourneySteps.h"
#include "RunningKelvora.h"

#include "folders/FolderServices.h"
#include "platform/ui/Window.h"
#include "store/PathController.h"
#include "store/ShadowMetadata.h"

#include <QFile>
#include <QLineEdit>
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
    void theSearchBarAnswersUnderTheScrollToTopStrip();
    void theTitleBarStaysAtTheTopWithTypewriterScrolling();

private:
    bool openHello();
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
    QAccessibleInterface *title =
        m_kelvora->find(QAccessible::Client, QStringLiteral("Document title"));
    return title ? RunningKelvora::widgetOf(title->parent()) : nullptr;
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
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Client, QStringLiteral("Document title"))));
    QAccessibleInterface *rename =
        kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Rename"));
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

void PaneJourney::theSearchBarAnswersUnderTheScrollToTopStrip() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(openHello(), qPrintable(kelvora.describe()));
    // The smallest font makes the bars so low that the search bar's field and buttons reach up
    // into the strip along the top of the pane.
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    for (int step = 0; step < 12; ++step)
        kelvora.press(Qt::Key_2, Qt::ControlModifier);
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Search"))));
    QLineEdit *field = nullptr;
    QTRY_VERIFY(field = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    QCOMPARE(field->accessibleName(), QStringLiteral("Search"));
    kelvora.type(QStringLiteral("you"));

    // The strip along the top of the pane the search bar lies in.
    QAccessibleInterface *strip = nullptr;
    for (QAccessibleInterface *up = QAccessible::queryAccessibleInterface(field); up && !strip;
         up = up->parent())
        strip =
            RunningKelvora::findInside(up, QAccessible::Client, QStringLiteral("Scroll to Top"));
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
