#include "JourneySteps.h"
#include "NextTurn.h"
#include "RunningKelvora.h"

#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrlQuery>

#include <optional>

using namespace JourneySteps;

// The editor as a writer works it: the document's search bar with its buttons and keys, the
// replace field, and Escape to end the search.
class EditorJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void searchStepsThroughMatchesAndEscapeEndsIt();
    void titleMenuRowsAndTheWordCountAlert();
    void exportAsPdfToAFile();
    void printToAPdfPrinter();
    void renameFromTheTitleMenu();
    void focusModeGivesTheDocumentTheWindow();
    void keyCommandsChangeWhatTheWriterSees_data();
    void keyCommandsChangeWhatTheWriterSees();
    void keyCommandsOpenWhatTheyName_data();
    void keyCommandsOpenWhatTheyName();
    void typewriterScrollingKeepsTheCaretLineAtMidHeight();
    void theLiveWordCountShowsHidesAndFollowsTyping();
    void theDocumentMenuOpensWholeWithItsTitleScrolledAway();
    void emailHandsTheDocumentToTheMailProgram_data();
    void emailHandsTheDocumentToTheMailProgram();
    void openInHandsTheSavedFileToTheDesktop_data();
    void openInHandsTheSavedFileToTheDesktop();

private:
    // A control of the editor's title bar (its title, its search button).
    QAccessibleInterface *inEditorTitleBar(QAccessible::Role role, const QString &name) const;
    QString matchCount() const;
    enum Measure { FontSize, LineStep, TextWidth };
    bool chooseTitleMenuRow(const QString &row);
    QTextEdit *surface() const;
    bool setAdvancedSwitch(const QString &name, bool on);
    void typeAtTheStart(const QString &text);
    void scrollToTheTop();

    std::unique_ptr<RunningKelvora> m_kelvora;
    QString m_hello;
};

void EditorJourney::initTestCase() {
    m_kelvora = std::make_unique<RunningKelvora>();
    QVERIFY(m_kelvora->launch());
    QVERIFY2(m_kelvora->openFromDocumentBrowser(QStringLiteral("Hello.txt")),
             qPrintable(m_kelvora->describe()));
    m_hello = m_kelvora->documentsPath() + QStringLiteral("/Hello.txt");
}

void EditorJourney::cleanupTestCase() {
    m_kelvora.reset();
}

QAccessibleInterface *EditorJourney::inEditorTitleBar(QAccessible::Role role,
                                                      const QString &name) const {
    QAccessibleInterface *title = titleOf(*m_kelvora, QStringLiteral("Document title"));
    QAccessibleInterface *bar = title ? title->parent() : nullptr;
    return bar ? RunningKelvora::findInside(bar, role, name) : nullptr;
}

// The search bar's count of matches ("2/5"), empty while the bar is not shown.
QString EditorJourney::matchCount() const {
    for (QAccessibleInterface *label : m_kelvora->findAll(QAccessible::StaticText)) {
        const QString text = label->text(QAccessible::Name);
        if (QRegularExpression(QStringLiteral("^\\d+/\\d+$")).match(text).hasMatch())
            return text;
    }
    return {};
}

void EditorJourney::searchStepsThroughMatchesAndEscapeEndsIt() {
    RunningKelvora &kelvora = *m_kelvora;
    const QString text = editorText(kelvora);
    const qsizetype matches = text.count(QStringLiteral("you"), Qt::CaseInsensitive);
    QVERIFY(matches >= 3);
    const auto count = [matches](int index) {
        return QStringLiteral("%1/%2").arg(index).arg(matches);
    };

    QVERIFY2(
        kelvora.click(inEditorTitleBar(QAccessible::Button, QStringLiteral("Search Document"))),
        qPrintable(kelvora.describe()));
    QLineEdit *field = nullptr;
    QTRY_VERIFY(field = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    QCOMPARE(field->accessibleName(), QStringLiteral("Search Document"));
    kelvora.type(QStringLiteral("you"));
    QTRY_COMPARE(matchCount(), count(1));

    // Next and Prev step through the matches and leave the bar up with the keyboard in the
    // field; so do their keys.
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Next"))));
    QTRY_COMPARE(matchCount(), count(2));
    QVERIFY(field->hasFocus());
    kelvora.press(Qt::Key_G, Qt::ControlModifier);
    QTRY_COMPARE(matchCount(), count(3));
    kelvora.press(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(matchCount(), count(2));
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Prev"))));
    QTRY_COMPARE(matchCount(), count(1));
    QVERIFY(field->hasFocus());

    // The replace field puts its text in place of the current match and moves on.
    QAccessibleInterface *replace = kelvora.find(QAccessible::EditableText, QString());
    for (QAccessibleInterface *each : kelvora.findAll(QAccessible::EditableText)) {
        if (auto *line = qobject_cast<QLineEdit *>(RunningKelvora::widgetOf(each));
            line && line->placeholderText() == QStringLiteral("Replace"))
            replace = each;
    }
    QVERIFY(kelvora.click(replace));
    kelvora.type(QStringLiteral("thou\n"));
    QTRY_VERIFY(editorText(kelvora).count(QStringLiteral("thou")) == 1);
    QTRY_COMPARE(matchCount(), QStringLiteral("1/%1").arg(matches - 1));
    QTRY_COMPARE(readText(m_hello), editorText(kelvora));
    // Its Clear button, which it gets as the bar first shows, empties it.
    auto *replaceField = qobject_cast<QLineEdit *>(RunningKelvora::widgetOf(replace));
    QVERIFY(replaceField && !replaceField->text().isEmpty());
    QAccessibleInterface *clear =
        RunningKelvora::findInside(replace, QAccessible::Button, QStringLiteral("Clear"));
    QVERIFY2(clear, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(clear));
    QTRY_COMPARE(replaceField->text(), QString());

    // The bar on screen: its buttons and field drawn over the text.
    QWidget *bar =
        RunningKelvora::widgetOf(kelvora.find(QAccessible::Button, QStringLiteral("Next")))
            ->parentWidget();
    const QRect barLeft(0, 0, bar->width() / 2, bar->height());
    QImage shot = kelvora.screenshot(QStringLiteral("journey4-search-bar"));
    QVERIFY(inkIn(shot, bar, barLeft) > 100);

    // Escape ends the search: the bar goes, the keyboard is back in the text.
    QWidget *surface = RunningKelvora::widgetOf(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents")));
    QVERIFY(surface);
    kelvora.press(Qt::Key_Escape);
    QTRY_VERIFY(surface->hasFocus());
    QTRY_COMPARE(matchCount(), QString());
    QVERIFY(field->text().isEmpty());
    shot = kelvora.screenshot(QStringLiteral("journey4-search-ended"));
    QCOMPARE(inkIn(shot, bar->parentWidget(),
                   bar->geometry().intersected(barLeft.translated(bar->pos()))),
             0);
}

void EditorJourney::titleMenuRowsAndTheWordCountAlert() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(kelvora.click(inEditorTitleBar(QAccessible::Button, QStringLiteral("Document Menu"))),
             qPrintable(kelvora.describe()));
    for (const QString &row :
         {QStringLiteral("Print"), QStringLiteral("Email"), QStringLiteral("Rename"),
          QStringLiteral("Word Count"), QStringLiteral("Export To Cloud Storage"),
          QStringLiteral("Export As PDF"), QStringLiteral("Open In..."),
          QStringLiteral("Sync All Now")})
        QVERIFY2(kelvora.waitForControl(QAccessible::MenuItem, row), qPrintable(row));

    // Word Count: an alert whose message and button are shown whole.
    QVERIFY(kelvora.click(kelvora.find(QAccessible::MenuItem, QStringLiteral("Word Count"))));
    QAccessibleInterface *ok = kelvora.waitForControl(QAccessible::Button, QStringLiteral("OK"));
    QVERIFY2(ok, qPrintable(kelvora.describe()));
    auto *button = qobject_cast<QPushButton *>(RunningKelvora::widgetOf(ok));
    QVERIFY(button);
    QWidget *panel = button->parentWidget()->parentWidget();
    const QList<QLabel *> labels = panel->findChildren<QLabel *>();
    QVERIFY(!labels.isEmpty());
    for (QLabel *label : labels) {
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(label->text()));
    }
    QVERIFY(button->width() >= button->sizeHint().width());
    QVERIFY(button->height() >= button->sizeHint().height());
    const QImage shot = kelvora.screenshot(QStringLiteral("journey4-word-count"));
    QVERIFY(inkIn(shot, button) > 20);
    QVERIFY(kelvora.click(ok));
    QTRY_VERIFY(!kelvora.find(QAccessible::Button, QStringLiteral("OK")));
}

bool EditorJourney::chooseTitleMenuRow(const QString &row) {
    RunningKelvora &kelvora = *m_kelvora;
    return kelvora.click(inEditorTitleBar(QAccessible::Button, QStringLiteral("Document Menu"))) &&
           kelvora.click(kelvora.waitForControl(QAccessible::MenuItem, row));
}

QTextEdit *EditorJourney::surface() const {
    return qobject_cast<QTextEdit *>(RunningKelvora::widgetOf(
        m_kelvora->find(QAccessible::EditableText, QStringLiteral("Document contents"))));
}

// The text a PDF shows, as poppler's pdftotext reads it (empty when it cannot).
QString textOfPdf(const QString &path) {
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        return {};
    return QString::fromUtf8(reader.readAllStandardOutput()).simplified();
}

// "Export As PDF" asks where to save, and the file holds the document's text on numbered pages.
void EditorJourney::exportAsPdfToAFile() {
    RunningKelvora &kelvora = *m_kelvora;
    const QString pdf = kelvora.sandbox().path() + QStringLiteral("/Exported/Hello.pdf");
    QVERIFY(QDir().mkpath(QFileInfo(pdf).path()));
    QVERIFY2(chooseTitleMenuRow(QStringLiteral("Export As PDF")), qPrintable(kelvora.describe()));
    QAccessibleInterface *name =
        kelvora.waitForControl(QAccessible::EditableText, QStringLiteral("File name:"));
    QVERIFY2(name, qPrintable(kelvora.describe()));
    QTRY_COMPARE(RunningKelvora::focusWidget(), RunningKelvora::widgetOf(name));
    // It starts beside the document, under the document's name.
    auto *dialog = qobject_cast<QFileDialog *>(RunningKelvora::widgetOf(name)->window());
    QVERIFY(dialog);
    QCOMPARE(QDir(dialog->directory()).canonicalPath(),
             QDir(kelvora.documentsPath()).canonicalPath());
    QCOMPARE(name->text(QAccessible::Value), QStringLiteral("Hello.pdf"));
    kelvora.press(Qt::Key_A, Qt::ControlModifier);
    kelvora.type(pdf + QLatin1Char('\n'));
    QTRY_VERIFY(!kelvora.find(QAccessible::EditableText, QStringLiteral("File name:")));
    QTRY_VERIFY(QFileInfo(pdf).size() > 0);
    const QString shown = textOfPdf(pdf);
    QVERIFY2(shown.startsWith(editorText(kelvora).section(QLatin1Char('\n'), 0, 0)),
             qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("Page 1")), qPrintable(shown));
    kelvora.window()->activateWindow(); // the window manager, once the dialog has gone
    QVERIFY(QTest::qWaitForWindowActive(kelvora.window()));
}

// "Print" offers the printers; printed to a PDF file, the file holds the document's text.
void EditorJourney::printToAPdfPrinter() {
    RunningKelvora &kelvora = *m_kelvora;
    const QString pdf = kelvora.sandbox().path() + QStringLiteral("/Printed.pdf");
    QVERIFY2(chooseTitleMenuRow(QStringLiteral("Print")), qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.waitForControl(QAccessible::ComboBox, QStringLiteral("Print to File (PDF)")),
             qPrintable(kelvora.describe()));
    QAccessibleInterface *output =
        kelvora.find(QAccessible::EditableText, QStringLiteral("Output file:"));
    QVERIFY(kelvora.click(output));
    kelvora.press(Qt::Key_A, Qt::ControlModifier);
    kelvora.type(pdf);
    // The dialog stands over the window: its Print button is found before the editor's row.
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Print"))));
    QTRY_VERIFY(QFileInfo(pdf).size() > 0);
    QTRY_VERIFY(!kelvora.find(QAccessible::EditableText, QStringLiteral("Output file:")));
    const QString printed = textOfPdf(pdf);
    QVERIFY2(printed.startsWith(editorText(kelvora).section(QLatin1Char('\n'), 0, 0)),
             qPrintable(printed));
    // The window answers after the dialog: the caret goes back into the text.
    // The window manager hands the keyboard back to the window once the dialog has gone.
    kelvora.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(kelvora.window()));
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(surface()->hasFocus());
}

void EditorJourney::renameFromTheTitleMenu() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(chooseTitleMenuRow(QStringLiteral("Rename")), qPrintable(kelvora.describe()));
    QLineEdit *title = nullptr;
    QTRY_VERIFY(title = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    QCOMPARE(title->accessibleName(), QStringLiteral("Document title"));
    QCOMPARE(title->selectedText(), title->text());
    kelvora.type(QStringLiteral("Greeting\n"));
    const QString greeting = kelvora.documentsPath() + QStringLiteral("/Greeting.txt");
    QTRY_VERIFY(QFileInfo::exists(greeting));
    QVERIFY(!QFileInfo::exists(m_hello));
    QTRY_VERIFY(surface()->hasFocus());
    QCOMPARE(readText(greeting), editorText(kelvora));
    m_hello = greeting;
}

// Focus mode: the folder list slides out and the document takes the window; the same button
// brings the list back.
void EditorJourney::focusModeGivesTheDocumentTheWindow() {
    RunningKelvora &kelvora = *m_kelvora;
    platform::Window *window = kelvora.window();
    QWidget *list = RunningKelvora::widgetOf(folderList(kelvora));
    QVERIFY(list);
    const auto listShown = [list, window] {
        return window->rect().intersects(QRect(list->mapTo(window, QPoint(0, 0)), list->size()));
    };
    QVERIFY(listShown());
    const int narrow = surface()->width();
    // Where the list's title shows the folder's name.
    const QRect listTitle = RunningKelvora::placeInWindow(list, QRect(0, 12, list->width(), 60));

    QVERIFY2(
        kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Enter fullscreen mode"))),
        qPrintable(kelvora.describe()));
    QAccessibleInterface *exit =
        kelvora.waitForControl(QAccessible::Button, QStringLiteral("Exit fullscreen mode"));
    QVERIFY2(exit, qPrintable(kelvora.describe()));
    QTRY_VERIFY(!listShown());
    QTRY_VERIFY(surface()->width() > narrow + 200);
    // On screen: the list's title is gone from the top left, and the text runs where the
    // list's rows were.
    const QImage shot = kelvora.screenshot(QStringLiteral("journey4-focus-mode"));
    QCOMPARE(RunningKelvora::inkPixels(shot, listTitle, paperOf(window)), 0);
    QVERIFY(RunningKelvora::inkPixels(shot, QRect(0, 100, 300, 300), paperOf(window)) > 500);

    QVERIFY(kelvora.click(exit));
    QVERIFY(kelvora.waitForControl(QAccessible::Button, QStringLiteral("Enter fullscreen mode")));
    QTRY_VERIFY(listShown());
    QTRY_COMPARE(surface()->width(), narrow);
}

void EditorJourney::keyCommandsChangeWhatTheWriterSees_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("measure");
    QTest::addColumn<int>("direction");
    const int control = int(Qt::ControlModifier);
    QTest::newRow("Increase Font") << int(Qt::Key_1) << control << int(FontSize) << 1;
    QTest::newRow("Decrease Font") << int(Qt::Key_2) << control << int(FontSize) << -1;
    QTest::newRow("Increase Line Height") << int(Qt::Key_3) << control << int(LineStep) << 1;
    QTest::newRow("Decrease Line Height") << int(Qt::Key_4) << control << int(LineStep) << -1;
    QTest::newRow("Increase Margin") << int(Qt::Key_5) << control << int(TextWidth) << -1;
    QTest::newRow("Decrease Margin") << int(Qt::Key_6) << control << int(TextWidth) << 1;
}

// The keys that change the text's size, spacing and margin change what the writer sees at
// once, and leave the keyboard in the text.
void EditorJourney::keyCommandsChangeWhatTheWriterSees() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, measure);
    QFETCH(int, direction);
    RunningKelvora &kelvora = *m_kelvora;
    QTextEdit *text = surface();
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(text->hasFocus());
    const auto measured = [text, measure]() -> double {
        switch (Measure(measure)) {
        case FontSize:
            return QFontInfo(text->font()).pixelSize();
        case LineStep: {
            // From the top of the first line to the top of the second paragraph's.
            const QTextBlock second = text->document()->firstBlock().next();
            return text->document()->documentLayout()->blockBoundingRect(second).top();
        }
        case TextWidth:
            return text->width();
        }
        return 0;
    };
    const double before = measured();
    kelvora.press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY2(direction > 0 ? measured() > before : measured() < before,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(measured())));
    QTRY_VERIFY(text->hasFocus());
}

void EditorJourney::keyCommandsOpenWhatTheyName_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("focused");
    // How the user closes it: a button's name, or the key's name.
    QTest::addColumn<QString>("closedBy");
    const int command = int(Qt::ControlModifier);
    const int option = int(Qt::AltModifier);
    const int button = int(QAccessible::Button);
    const int field = int(QAccessible::EditableText);
    QTest::newRow("Statistics") << int(Qt::Key_5) << (command | option) << button
                                << QStringLiteral("OK") << false << QStringLiteral("OK");
    QTest::newRow("Rename") << int(Qt::Key_2) << (command | option) << field
                            << QStringLiteral("Document title") << true << QStringLiteral("Return");
    QTest::newRow("Begin Search") << int(Qt::Key_F) << command << field
                                  << QStringLiteral("Search Document") << true
                                  << QStringLiteral("Exit Search");
    QTest::newRow("Settings") << int(Qt::Key_S) << int(Qt::MetaModifier)
                              << int(QAccessible::ListItem) << QStringLiteral("Fonts & Colors")
                              << false << QStringLiteral("Close");
    // Where the desktop keeps Meta+S for itself.
    QTest::newRow("Settings, the desktop's keys")
        << int(Qt::Key_Comma) << command << int(QAccessible::ListItem)
        << QStringLiteral("Fonts & Colors") << false << QStringLiteral("Close");
    QTest::newRow("Print") << int(Qt::Key_P) << command << int(QAccessible::ComboBox)
                           << QStringLiteral("Print to File (PDF)") << false
                           << QStringLiteral("Cancel");
    QTest::newRow("Export") << int(Qt::Key_6) << (command | option) << field
                            << QStringLiteral("File name:") << true << QStringLiteral("Cancel");
}

// The keys that open something open it over the editor; closed again as the user closes it,
// the keyboard is back in the text.
void EditorJourney::keyCommandsOpenWhatTheyName() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, role);
    QFETCH(QString, shown);
    QFETCH(bool, focused);
    QFETCH(QString, closedBy);
    RunningKelvora &kelvora = *m_kelvora;
    QTextEdit *text = surface();
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(text->hasFocus());
    kelvora.press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY2(waitForOpened(kelvora, QAccessible::Role(role), shown, focused),
             qPrintable(kelvora.describe()));

    if (closedBy == QStringLiteral("Return"))
        kelvora.type(QStringLiteral("\n")); // the title keeps its name
    else if (closedBy == QStringLiteral("Exit Search"))
        kelvora.press(Qt::Key_F, Qt::ControlModifier | Qt::MetaModifier);
    else
        QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, closedBy)));
    if (role != QAccessible::EditableText || closedBy == QStringLiteral("Cancel")) {
        QTRY_VERIFY(!kelvora.find(QAccessible::Role(role), shown));
        // A dialog of its own closed: the window manager hands the keyboard back to the window.
        if (QGuiApplication::focusWindow() != kelvora.window()->windowHandle()) {
            kelvora.window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(kelvora.window()));
        }
    }
    // With no click into the text: the keyboard is back where the writer was.
    QTRY_VERIFY(text->hasFocus());
    QVERIFY(QFileInfo::exists(m_hello));
}

// Turns a switch of the Advanced settings to on, through the settings the window offers, and
// closes them again.
bool EditorJourney::setAdvancedSwitch(const QString &name, bool on) {
    RunningKelvora &kelvora = *m_kelvora;
    if (!openSettingsScreen(kelvora, QStringLiteral("Advanced")))
        return false;
    QAccessibleInterface *toggle = kelvora.waitForControl(QAccessible::CheckBox, name);
    if (!toggle)
        return false;
    if (toggle->state().checked != on && !kelvora.click(toggle))
        return false;
    if (!RunningKelvora::waitFor([toggle, on] { return bool(toggle->state().checked) == on; }))
        return false;
    return kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Close"))) &&
           RunningKelvora::waitFor([&] { return !kelvora.find(QAccessible::CheckBox, name); });
}

// Clicks into the text and types at its start.
void EditorJourney::typeAtTheStart(const QString &text) {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(surface()->hasFocus());
    kelvora.press(Qt::Key_Home, Qt::ControlModifier);
    RunningKelvora::type(text);
}

// Scrolls the text to its top with the strip along the top of the pane, so that the title bar
// that rides above the text shows.
void EditorJourney::scrollToTheTop() {
    RunningKelvora &kelvora = *m_kelvora;
    QAccessibleInterface *contents =
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"));
    QAccessibleInterface *strip = nullptr;
    for (QAccessibleInterface *up = contents; up && !strip; up = up->parent())
        strip = RunningKelvora::findInside(up, QAccessible::Button,
                                           QStringLiteral("Scroll Document to Top"));
    QVERIFY(kelvora.click(strip));
    QTRY_VERIFY(RunningKelvora::widgetOf(titleOf(kelvora, QStringLiteral("Document title")))
                    ->mapTo(kelvora.window(), QPoint(0, 0))
                    .y() >= 0);
}

// Typewriter Mode, turned on in the settings, keeps the line being typed at half the text's
// height however far down the writer goes; its key turns it off, and the caret line then runs
// down to the foot of the view as in any editor.
void EditorJourney::typewriterScrollingKeepsTheCaretLineAtMidHeight() {
    RunningKelvora &kelvora = *m_kelvora;
    QTextEdit *text = surface();
    // The view the text is shown in (the text's own surface moves within it).
    QWidget *view = text->parentWidget();
    const auto caretTop = [text, view] {
        return text->mapTo(view, text->cursorRect().topLeft()).y();
    };
    const auto midHeight = [view] { return view->height() / 2; };
    const int line = text->fontMetrics().lineSpacing();
    QVERIFY2(setAdvancedSwitch(QStringLiteral("Typewriter Mode"), true),
             qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(text->hasFocus());
    kelvora.press(Qt::Key_End, Qt::ControlModifier);
    // Past the foot of the view: twice as many lines as it shows.
    const int lines = 2 * view->height() / line;
    for (int typed = 1; typed <= lines; ++typed) {
        RunningKelvora::type(QStringLiteral("\nTypewriter line %1").arg(typed));
        QVERIFY2(qAbs(caretTop() - midHeight()) <= line,
                 qPrintable(QStringLiteral("line %1: caret at %2, mid-height %3")
                                .arg(typed)
                                .arg(caretTop())
                                .arg(midHeight())));
    }
    // On screen: the typed line at mid-height, and no text below it (the left half of the
    // view, away from the corner buttons).
    const QImage shot = kelvora.screenshot(QStringLiteral("journey4-typewriter"));
    const int half = view->width() / 2;
    QVERIFY(inkIn(shot, view, QRect(0, caretTop(), half, line)) > 50);
    QCOMPARE(inkIn(shot, view,
                   QRect(0, caretTop() + 2 * line, half, view->height() - caretTop() - 3 * line)),
             0);

    // Its key turns it off: the lines typed then run down to the foot of the view.
    kelvora.press(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    for (int typed = 1; typed <= lines; ++typed)
        RunningKelvora::type(QStringLiteral("\nPlain line %1").arg(typed));
    QTRY_VERIFY2(
        caretTop() > midHeight() + 2 * line,
        qPrintable(QStringLiteral("caret at %1, mid-height %2").arg(caretTop()).arg(midHeight())));
    QVERIFY(caretTop() + line <= view->height());
    QTRY_VERIFY(readText(m_hello).endsWith(QStringLiteral("Plain line %1").arg(lines)));
}

// The live word count as a screen reader finds it: the label so described (null while none
// shows).
QAccessibleInterface *liveWordCount(RunningKelvora &kelvora) {
    for (QAccessibleInterface *label : kelvora.findAll(QAccessible::StaticText)) {
        if (label->text(QAccessible::Description) == QStringLiteral("Live word count"))
            return label;
    }
    return nullptr;
}

// The live word count, turned on in the settings, shows the text's words and characters in a
// place of its own in the window's corner, where no line of the text runs under it; a screen
// reader reads it in words. It follows each word typed; its key hides it, and typing then shows
// none.
void EditorJourney::theLiveWordCountShowsHidesAndFollowsTyping() {
    RunningKelvora &kelvora = *m_kelvora;
    const auto shownCount = [&kelvora]() -> QString {
        auto *display = qobject_cast<QLabel *>(RunningKelvora::widgetOf(liveWordCount(kelvora)));
        return display ? display->text() : QString();
    };
    // "words | characters" as a number pair.
    const auto counts = [](const QString &shown) {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^([\\d,]+) \\| ([\\d,]+)$")).match(shown);
        return match.hasMatch() ? std::pair(match.captured(1).remove(QLatin1Char(',')).toInt(),
                                            match.captured(2).remove(QLatin1Char(',')).toInt())
                                : std::pair(-1, -1);
    };
    QCOMPARE(shownCount(), QString());
    QVERIFY2(setAdvancedSwitch(QStringLiteral("Live Word Count"), true),
             qPrintable(kelvora.describe()));
    typeAtTheStart(QStringLiteral("Counted "));
    // The count follows the typing a moment later.
    QTRY_COMPARE(counts(shownCount()).second, editorText(kelvora).size());
    const auto before = counts(shownCount());
    QVERIFY2(before.first > 0, qPrintable(shownCount()));
    RunningKelvora::type(QStringLiteral("two more "));
    const std::pair after(before.first + 2, before.second + 9);
    QTRY_COMPARE(counts(shownCount()), after);
    const QLocale locale;
    QCOMPARE(liveWordCount(kelvora)->text(QAccessible::Name),
             QStringLiteral("%1 words, %2 characters")
                 .arg(locale.toString(after.first), locale.toString(after.second)));

    // Lines past the foot of the view, and back to the top: the text runs on below the count,
    // yet no ink of it shows in the count's place, only the count's own grey.
    QTextEdit *text = surface();
    const int line = text->fontMetrics().lineSpacing();
    kelvora.press(Qt::Key_End, Qt::ControlModifier);
    for (int typed = 0; typed <= text->parentWidget()->height() / line; ++typed)
        RunningKelvora::type(QStringLiteral("\nA line of the count's journey"));
    kelvora.press(Qt::Key_Home, Qt::ControlModifier);
    QWidget *display = RunningKelvora::widgetOf(liveWordCount(kelvora));
    QVERIFY(display);
    const QRect place = RunningKelvora::placeInWindow(display, display->rect());
    QTextCursor end(text->document());
    end.movePosition(QTextCursor::End);
    QTRY_VERIFY(RunningKelvora::placeInWindow(text->viewport(), text->cursorRect(end)).top() >
                place.bottom());
    const QImage shot = kelvora.screenshot(QStringLiteral("journey4-live-word-count"));
    QVERIFY(inkIn(shot, display) > 20);
    int textInk = 0;
    for (int y = place.top(); y <= place.bottom(); ++y) {
        for (int x = place.left(); x <= place.right(); ++x)
            textInk += shot.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    }
    QCOMPARE(textInk, 0);

    // Its key hides it, and typing brings back none.
    kelvora.press(Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    QTRY_COMPARE(shownCount(), QString());
    QTRY_VERIFY(surface()->hasFocus());
    RunningKelvora::type(QStringLiteral("unseen "));
    QVERIFY(waitForNextTurn());
    QCOMPARE(shownCount(), QString());
    // And shows it again.
    kelvora.press(Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    QTRY_VERIFY(surface()->hasFocus());
    RunningKelvora::type(QStringLiteral("seen "));
    QTRY_COMPARE(counts(shownCount()).second, editorText(kelvora).size());
    QVERIFY(setAdvancedSwitch(QStringLiteral("Live Word Count"), false));
    QTRY_COMPARE(shownCount(), QString());
}

// Far down a long text the title bar has ridden up out of the window; its menu, opened with the
// keys, still shows every row whole inside the window, where there is room for it.
void EditorJourney::theDocumentMenuOpensWholeWithItsTitleScrolledAway() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(surface()->hasFocus());
    kelvora.press(Qt::Key_End, Qt::ControlModifier);
    QWidget *title = RunningKelvora::widgetOf(titleOf(kelvora, QStringLiteral("Document title")));
    QVERIFY(title);
    const auto titleBottom = [&] {
        return title->mapTo(kelvora.window(), QPoint(0, 0)).y() + title->height();
    };
    for (int typed = 0; typed < 100 && titleBottom() > 0; ++typed)
        RunningKelvora::type(QStringLiteral("\nA line that takes the title away"));
    QVERIFY(titleBottom() <= 0);

    for (int step = 0;
         step < 10 && RunningKelvora::focusedReading() !=
                          QStringLiteral("%1 Document Menu").arg(int(QAccessible::Button));
         ++step)
        kelvora.press(Qt::Key_Backtab, Qt::ShiftModifier);
    kelvora.press(Qt::Key_Return);
    QAccessibleInterface *menu =
        kelvora.waitForControl(QAccessible::PopupMenu, QStringLiteral("Menu"));
    QVERIFY2(menu, qPrintable(kelvora.describe()));
    const QRect window(kelvora.window()->mapToGlobal(QPoint(0, 0)), kelvora.window()->size());
    QVERIFY(window.contains(menu->rect()));
    for (const QString &row :
         {QStringLiteral("Print"), QStringLiteral("Email"), QStringLiteral("Rename"),
          QStringLiteral("Word Count"), QStringLiteral("Export To Cloud Storage"),
          QStringLiteral("Export As PDF"), QStringLiteral("Open In..."),
          QStringLiteral("Sync All Now")}) {
        QAccessibleInterface *item = RunningKelvora::findInside(menu, QAccessible::MenuItem, row);
        QVERIFY2(item && menu->rect().contains(item->rect()), qPrintable(row));
    }
    kelvora.press(Qt::Key_Escape);
    QTRY_VERIFY(!kelvora.find(QAccessible::PopupMenu, QStringLiteral("Menu")));
}

namespace {

// What the desktop is handed when a document leaves the program: the URLs given to its opener
// (the handler of their scheme), each with the text of the file it names at that moment.
class DesktopOpener : public QObject {
    Q_OBJECT

public:
    explicit DesktopOpener(const QString &scheme)
        : m_scheme(scheme) {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~DesktopOpener() override { QDesktopServices::unsetUrlHandler(m_scheme); }

    QList<QUrl> urls;
    QStringList texts;

public Q_SLOTS:
    void open(const QUrl &url) {
        urls.append(url);
        texts.append(url.isLocalFile() ? readText(url.toLocalFile()) : QString());
    }

private:
    QString m_scheme;
};

// A folder of the desktop's programs that the test stands up in place of the real ones, on the
// search path while it lives: each program writes its arguments, NUL-separated, to
// <name>.arguments beside it and succeeds.
class DesktopPrograms {
public:
    DesktopPrograms(const QString &folder, const QStringList &names)
        : m_folder(folder)
        , m_path(qgetenv("PATH")) {
        QDir().mkpath(folder);
        for (const QString &name : names) {
            QFile program(folder + QLatin1Char('/') + name);
            if (program.open(QIODevice::WriteOnly)) {
                program.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.arguments\"\n");
                program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        qputenv("PATH", QFile::encodeName(folder));
    }
    ~DesktopPrograms() { qputenv("PATH", m_path); }

    QStringList argumentsOf(const QString &name) const {
        QFile file(m_folder + QLatin1Char('/') + name + QStringLiteral(".arguments"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList arguments = QString::fromUtf8(file.readAll()).split(QChar(0));
        arguments.removeLast();
        return arguments;
    }

private:
    QString m_folder;
    QByteArray m_path;
};

} // namespace

void EditorJourney::emailHandsTheDocumentToTheMailProgram_data() {
    QTest::addColumn<QStringList>("programs"); // the desktop's programs on the search path
    QTest::newRow("the mail program") << QStringList{QStringLiteral("xdg-email")};
    QTest::newRow("a mailto link") << QStringList{QStringLiteral("xdg-open")};
    QTest::newRow("no mail program") << QStringList();
}

// "Email" from the title menu hands the mail program the document as the writer sees it, just
// typed words included: its name as the subject, its text as the body and its saved file as the
// attachment; without a mail program on the desktop it says so.
void EditorJourney::emailHandsTheDocumentToTheMailProgram() {
    QFETCH(QStringList, programs);
    RunningKelvora &kelvora = *m_kelvora;
    const DesktopPrograms desktop(kelvora.sandbox().path() + QStringLiteral("/bin-") +
                                      QString::number(programs.size()) + programs.join(QString()),
                                  programs);
    DesktopOpener mailto(QStringLiteral("mailto"));
    typeAtTheStart(QStringLiteral("Sent by mail. "));
    scrollToTheTop();
    const QString text = editorText(kelvora);
    const QString name = QFileInfo(m_hello).fileName();
    QVERIFY2(chooseTitleMenuRow(QStringLiteral("Email")), qPrintable(kelvora.describe()));

    if (programs.contains(QStringLiteral("xdg-email"))) {
        QTRY_VERIFY(!desktop.argumentsOf(QStringLiteral("xdg-email")).isEmpty());
        const QStringList arguments = desktop.argumentsOf(QStringLiteral("xdg-email"));
        QCOMPARE(arguments, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                         name, QStringLiteral("--body"), text,
                                         QStringLiteral("--attach"), m_hello}));
        QCOMPARE(readText(m_hello), text);
        QVERIFY(mailto.urls.isEmpty());
    } else if (programs.contains(QStringLiteral("xdg-open"))) {
        QTRY_COMPARE(mailto.urls.size(), 1);
        const QUrlQuery query(mailto.urls.constFirst());
        QCOMPARE(mailto.urls.constFirst().scheme(), QStringLiteral("mailto"));
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), name);
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), text);
    } else {
        QAccessibleInterface *ok =
            kelvora.waitForControl(QAccessible::Button, QStringLiteral("OK"));
        QVERIFY2(ok, qPrintable(kelvora.describe()));
        QCOMPARE(alertShownWhole(ok),
                 (QStringList{QStringLiteral("Can't send email"),
                              QStringLiteral("You must setup email on your phone before you can "
                                             "use this feature")}));
        kelvora.screenshot(QStringLiteral("journey4-email-no-mail-program"));
        QVERIFY(kelvora.click(ok));
        QTRY_VERIFY(!kelvora.find(QAccessible::Button, QStringLiteral("OK")));
        QVERIFY(mailto.urls.isEmpty());
    }
    // Nothing stands over the text afterwards.
    QVERIFY(!kelvora.find(QAccessible::Button, QStringLiteral("OK")));
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(surface()->hasFocus());
}

void EditorJourney::openInHandsTheSavedFileToTheDesktop_data() {
    QTest::addColumn<bool>("opener"); // whether the desktop has a program for the file
    QTest::newRow("an opener") << true;
    QTest::newRow("no opener") << false;
}

// "Open In..." from the title menu saves what the writer typed and hands the desktop the
// document's file; where the desktop has nothing to open it with, an alert says so.
void EditorJourney::openInHandsTheSavedFileToTheDesktop() {
    QFETCH(bool, opener);
    RunningKelvora &kelvora = *m_kelvora;
    const DesktopPrograms desktop(kelvora.sandbox().path() + QStringLiteral("/bin-none"), {});
    std::optional<DesktopOpener> files;
    if (opener)
        files.emplace(QStringLiteral("file"));
    typeAtTheStart(QStringLiteral("Opened elsewhere. "));
    scrollToTheTop();
    const QString text = editorText(kelvora);
    QVERIFY2(chooseTitleMenuRow(QStringLiteral("Open In...")), qPrintable(kelvora.describe()));
    if (opener) {
        QTRY_COMPARE(files->urls.size(), 1);
        QCOMPARE(files->urls.constFirst(), QUrl::fromLocalFile(m_hello));
        QCOMPARE(files->texts.constFirst(), text);
        QVERIFY(!kelvora.find(QAccessible::Button, QStringLiteral("OK")));
    } else {
        QAccessibleInterface *ok =
            kelvora.waitForControl(QAccessible::Button, QStringLiteral("OK"));
        QVERIFY2(ok, qPrintable(kelvora.describe()));
        QCOMPARE(alertShownWhole(ok), QStringList{QStringLiteral("No application could open “%1”.")
                                                      .arg(QFileInfo(m_hello).fileName())});
        kelvora.screenshot(QStringLiteral("journey4-open-in-no-opener"));
        QVERIFY(kelvora.click(ok));
        QTRY_VERIFY(!kelvora.find(QAccessible::Button, QStringLiteral("OK")));
        QCOMPARE(readText(m_hello), text);
    }
}

QTEST_MAIN(EditorJourney)
#include "tst_editor.moc"
