// The keyboard as a desktop user works it, in the running application: the words typed after a
// popup closes land in the text, however it closed; the search bar closes with Escape after its
// clear button; and a day's work is done with the keys alone.

#include "JourneySteps.h"
#include "NextTurn.h"
#include "RunningKelvora.h"

#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "shell/ShellKeys.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>

#include <memory>

using namespace JourneySteps;

namespace {

enum class Popup { DocumentTitleMenu, FolderTitleMenu, RowMenu };
enum class Closing { Escape, ClickInTheText, RowThatOpensNothing, RowWhoseAlertIsAnswered };

const QString Menu = QStringLiteral("Menu");

// Counts the presses of mouse buttons anywhere in the application.
class MousePresses : public QObject {
public:
    MousePresses() { qApp->installEventFilter(this); }
    ~MousePresses() override { qApp->removeEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        if (watched->isWindowType() &&
            (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
             type == QEvent::ContextMenu))
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

} // namespace

Q_DECLARE_METATYPE(Popup)
Q_DECLARE_METATYPE(Closing)

class KeyboardJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void typingGoesOnInTheTextAfterAPopupCloses_data();
    void typingGoesOnInTheTextAfterAPopupCloses();
    void escapeClosesTheSearchBarAfterItsClearButton();
    void aJourneyWithTheKeysAlone();
    void theDocumentBrowserIsTabbedThroughInItsOrder();
    void theDocumentBrowserStartsWithTheKeysInItsDocuments();
    void aNameTypedInAFolderJustOpenedIsTypedAnew();
    void theControlWithTheKeyboardShowsIt_data();
    void theControlWithTheKeyboardShowsIt();
    void escapeClosesTheSettings_data();
    void escapeClosesTheSettings();
    void returnInASettingsFieldKeepsTheKeyboardThere_data();
    void returnInASettingsFieldKeepsTheKeyboardThere();
    void typingGoesOnWhereItWasAfterAFileDialog_data();
    void typingGoesOnWhereItWasAfterAFileDialog();

private:
    QTextEdit *text() const;
    // The user clicks into the text and writes at its end.
    void beginWriting(const QString &words);
    // Whether the saved document reads words at its end, once the autosave has run.
    bool savedEndsWith(const QString &words) const;
    bool open(Popup popup);
    // A place in the text well away from every popup (low on its left).
    QPoint placeInTheText() const;
    // Presses Tab (Ctrl+Tab in the text, where Tab writes a tab) until the focus is on the
    // control with this role and name; false when it is not reached.
    bool tabTo(QAccessible::Role role, const QString &name);
    // From the document browser the window starts on, the settings opened with Tab and Return.
    bool openSettingsWithTheKeys();
    // Goes once round the screen with Tab from the control with the keyboard: the readings
    // ("role name") of the stops met, and those of the stops that look the same with the keyboard
    // and without it. Text fields, whose blinking caret shows the keyboard, are passed by.
    void tabRound(QStringList *met, QStringList *unmarked);

    std::unique_ptr<RunningKelvora> m_kelvora;
    QString m_hello;
};

void KeyboardJourney::init() {
    m_kelvora = std::make_unique<RunningKelvora>();
    QVERIFY(m_kelvora->launch());
    m_hello = m_kelvora->documentsPath() + QStringLiteral("/Hello.txt");
}

void KeyboardJourney::cleanup() {
    m_kelvora.reset();
}

QTextEdit *KeyboardJourney::text() const {
    return qobject_cast<QTextEdit *>(RunningKelvora::widgetOf(
        m_kelvora->find(QAccessible::EditableText, QStringLiteral("Document contents"))));
}

void KeyboardJourney::beginWriting(const QString &words) {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(text() && text()->hasFocus());
    kelvora.press(Qt::Key_End, Qt::ControlModifier);
    RunningKelvora::type(words);
}

bool KeyboardJourney::savedEndsWith(const QString &words) const {
    // The autosave comes 3 s after the last key.
    return RunningKelvora::waitFor([&] { return readText(m_hello).endsWith(words); }, 15000);
}

bool KeyboardJourney::open(Popup popup) {
    RunningKelvora &kelvora = *m_kelvora;
    switch (popup) {
    case Popup::DocumentTitleMenu: {
        QAccessibleInterface *title = titleOf(kelvora, QStringLiteral("Document title"));
        if (!title || !kelvora.click(RunningKelvora::findInside(title, QAccessible::Button,
                                                                QStringLiteral("Document Menu"))))
            return false;
        break;
    }
    case Popup::FolderTitleMenu:
        if (!kelvora.click(folderMenuButton(kelvora)))
            return false;
        break;
    case Popup::RowMenu:
        if (!clickFolderRow(kelvora, QStringLiteral("Tips & Tricks"), Qt::RightButton))
            return false;
        break;
    }
    return kelvora.waitForControl(QAccessible::PopupMenu, Menu) != nullptr;
}

QPoint KeyboardJourney::placeInTheText() const {
    QWidget *viewport = text()->viewport();
    QWidget *window = viewport->window();
    const QRect shown =
        QRect(viewport->mapTo(window, QPoint(0, 0)), viewport->size()) & window->rect();
    return QPoint(shown.left() + 30, shown.bottom() - 40);
}

bool KeyboardJourney::tabTo(QAccessible::Role role, const QString &name) {
    RunningKelvora &kelvora = *m_kelvora;
    for (int step = 0; step < 40; ++step) {
        QWidget *focused = RunningKelvora::focusWidget();
        QAccessibleInterface *reading = QAccessible::queryAccessibleInterface(focused);
        if (reading && reading->role() == role && reading->text(QAccessible::Name) == name)
            return true;
        const bool inText = focused && focused == text();
        kelvora.press(Qt::Key_Tab, inText ? Qt::ControlModifier : Qt::NoModifier);
    }
    return false;
}

bool KeyboardJourney::openSettingsWithTheKeys() {
    RunningKelvora &kelvora = *m_kelvora;
    if (!kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Hello")) ||
        !tabTo(QAccessible::Button, QStringLiteral("Settings")))
        return false;
    kelvora.press(Qt::Key_Return);
    return kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Fonts & Colors"));
}

void KeyboardJourney::typingGoesOnInTheTextAfterAPopupCloses_data() {
    QTest::addColumn<Popup>("popup");
    QTest::addColumn<Closing>("closing");
    // The row chosen, for a closing by a row.
    QTest::addColumn<QString>("row");
    QTest::newRow("document title menu, Escape")
        << Popup::DocumentTitleMenu << Closing::Escape << QString();
    QTest::newRow("document title menu, a click in the text")
        << Popup::DocumentTitleMenu << Closing::ClickInTheText << QString();
    QTest::newRow("document title menu, Word Count and its alert")
        << Popup::DocumentTitleMenu << Closing::RowWhoseAlertIsAnswered
        << QStringLiteral("Word Count");
    QTest::newRow("folder title menu, Escape")
        << Popup::FolderTitleMenu << Closing::Escape << QString();
    QTest::newRow("folder title menu, a click in the text")
        << Popup::FolderTitleMenu << Closing::ClickInTheText << QString();
    // Not linked to Dropbox: nothing is synced and nothing opens.
    QTest::newRow("folder title menu, Sync This Folder")
        << Popup::FolderTitleMenu << Closing::RowThatOpensNothing
        << QStringLiteral("Sync This Folder");
    QTest::newRow("row menu, Escape") << Popup::RowMenu << Closing::Escape << QString();
    QTest::newRow("row menu, a click in the text")
        << Popup::RowMenu << Closing::ClickInTheText << QString();
    QTest::newRow("row menu, Delete")
        << Popup::RowMenu << Closing::RowThatOpensNothing << QStringLiteral("Delete");
}

// The writer opens a popup over the text and closes it again, whichever way; the next words go
// on in the text, and are saved with it.
void KeyboardJourney::typingGoesOnInTheTextAfterAPopupCloses() {
    QFETCH(Popup, popup);
    QFETCH(Closing, closing);
    QFETCH(QString, row);
    RunningKelvora &kelvora = *m_kelvora;
    // A row's Delete moves the document to the trash: the test's own.
    const OwnTrash trash(kelvora.sandbox());
    QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Hello.txt")),
             qPrintable(kelvora.describe()));
    beginWriting(QStringLiteral("Before "));
    QVERIFY2(open(popup), qPrintable(kelvora.describe()));

    switch (closing) {
    case Closing::Escape:
        kelvora.press(Qt::Key_Escape);
        break;
    case Closing::ClickInTheText:
        kelvora.clickAt(kelvora.window(), placeInTheText());
        break;
    case Closing::RowThatOpensNothing:
        QVERIFY(kelvora.click(kelvora.find(QAccessible::MenuItem, row)));
        break;
    case Closing::RowWhoseAlertIsAnswered: {
        QVERIFY(kelvora.click(kelvora.find(QAccessible::MenuItem, row)));
        QAccessibleInterface *ok =
            kelvora.waitForControl(QAccessible::Button, QStringLiteral("OK"));
        QVERIFY2(ok, qPrintable(kelvora.describe()));
        QVERIFY(kelvora.click(ok));
        QTRY_VERIFY(!kelvora.find(QAccessible::Button, QStringLiteral("OK")));
        break;
    }
    }
    QTRY_VERIFY(!kelvora.find(QAccessible::PopupMenu, Menu));
    if (row == QStringLiteral("Delete"))
        QTRY_VERIFY(
            !QFileInfo::exists(kelvora.documentsPath() + QStringLiteral("/Tips & Tricks.txt")));

    RunningKelvora::type(QStringLiteral("after"));
    QVERIFY2(savedEndsWith(QStringLiteral("Before after")),
             qPrintable(readText(m_hello).right(40)));
}

// Cleared with its button, the folder's search bar still closes with Escape: the title's menu
// and the button beside it are back, and the keyboard is back in the text. The search button
// opens and closes it too.
void KeyboardJourney::escapeClosesTheSearchBarAfterItsClearButton() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Hello.txt")),
             qPrintable(kelvora.describe()));
    beginWriting(QStringLiteral("Before "));
    const auto toolbarSearch = [&kelvora]() -> QAccessibleInterface * {
        QAccessibleInterface *newFolder =
            kelvora.find(QAccessible::Button, QStringLiteral("New folder"));
        return newFolder ? RunningKelvora::findInside(newFolder->parent(), QAccessible::Button,
                                                      QStringLiteral("Search Folder"))
                         : nullptr;
    };
    QVERIFY(kelvora.click(toolbarSearch()));
    QLineEdit *field = nullptr;
    QTRY_VERIFY(field = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    QCOMPARE(field->accessibleName(), QStringLiteral("Search Folder"));
    QVERIFY(!folderMenuButton(kelvora));
    RunningKelvora::type(QStringLiteral("tips"));
    QTRY_COMPARE(folderRowNames(kelvora), QStringList{QStringLiteral("Tips & Tricks")});
    QAccessibleInterface *clear = RunningKelvora::findInside(
        QAccessible::queryAccessibleInterface(field), QAccessible::Button, QStringLiteral("Clear"));
    QVERIFY2(clear, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(clear));
    QTRY_COMPARE(field->text(), QString());
    QVERIFY(field->hasFocus() && field->isVisible());

    kelvora.press(Qt::Key_Escape);
    QTRY_VERIFY(!field->isVisible());
    QVERIFY2(folderMenuButton(kelvora), qPrintable(kelvora.describe()));
    QVERIFY(kelvora.find(QAccessible::Button, QStringLiteral("Close Document")));
    QTRY_COMPARE(folderRowNames(kelvora),
                 (QStringList{QStringLiteral("Hello"), QStringLiteral("Tips & Tricks")}));
    QVERIFY(text()->hasFocus());
    RunningKelvora::type(QStringLiteral("after"));
    QVERIFY2(savedEndsWith(QStringLiteral("Before after")),
             qPrintable(readText(m_hello).right(40)));

    // The search button opens the bar, and closes it again.
    QVERIFY(kelvora.click(toolbarSearch()));
    QTRY_VERIFY(field->isVisible() && field->hasFocus());
    QVERIFY(kelvora.click(toolbarSearch()));
    QTRY_VERIFY(!field->isVisible());
    QVERIFY(folderMenuButton(kelvora));
    QVERIFY(text()->hasFocus());
}

// From the launch on, with keys alone: a document opened from the document browser and written
// in, a new folder and a new document named, the font size changed in the settings, a folder
// searched, and a document deleted through its row's menu. Not one mouse button is pressed.
void KeyboardJourney::aJourneyWithTheKeysAlone() {
    RunningKelvora &kelvora = *m_kelvora;
    // Documents deleted on the way go to the trash: the test's own.
    const OwnTrash trash(kelvora.sandbox());
    MousePresses mouse;
    const QString documents = kelvora.documentsPath();

    // The document browser: into the documents, to Hello, Return.
    QVERIFY2(tabTo(QAccessible::List, QStringLiteral("Documents")), qPrintable(kelvora.describe()));
    kelvora.press(Qt::Key_Home);
    kelvora.press(Qt::Key_Return);
    QTRY_VERIFY(text() && text()->hasFocus());
    kelvora.press(Qt::Key_End, Qt::ControlModifier);
    RunningKelvora::type(QStringLiteral("Typed "));
    QVERIFY(savedEndsWith(QStringLiteral("Typed ")));

    // A new folder, named as it comes.
    QVERIFY2(tabTo(QAccessible::Button, QStringLiteral("New folder")),
             qPrintable(kelvora.describe()));
    kelvora.press(Qt::Key_Space);
    QLineEdit *title = nullptr;
    QTRY_VERIFY(title = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    QCOMPARE(title->accessibleName(), QStringLiteral("Folder title"));
    RunningKelvora::type(QStringLiteral("Keys\n"));
    const QString keys = documents + QStringLiteral("/Keys");
    QTRY_VERIFY(QFileInfo(keys).isDir());

    // A new document in it, named, then written in.
    QVERIFY2(tabTo(QAccessible::Button, QStringLiteral("New document")),
             qPrintable(kelvora.describe()));
    kelvora.press(Qt::Key_Return);
    QTRY_VERIFY(title = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    QCOMPARE(title->accessibleName(), QStringLiteral("Document title"));
    RunningKelvora::type(QStringLiteral("Note\n"));
    const QString note = keys + QStringLiteral("/Note.txt");
    QTRY_VERIFY(QFileInfo(note).isFile());
    QTRY_VERIFY(text() && text()->hasFocus());
    RunningKelvora::type(QStringLiteral("written with keys"));
    QTRY_VERIFY_WITH_TIMEOUT(readText(note) == QStringLiteral("written with keys"), 15000);

    // The settings: Fonts & Colors, one point more, closed again.
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const double size = defaults.doubleForKey(shell::FontSizeDefaultsKey);
    QVERIFY2(tabTo(QAccessible::Button, QStringLiteral("Settings")),
             qPrintable(kelvora.describe()));
    kelvora.press(Qt::Key_Return);
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Fonts & Colors")),
             qPrintable(kelvora.describe()));
    QVERIFY2(tabTo(QAccessible::ListItem, QStringLiteral("Fonts & Colors")),
             qPrintable(kelvora.describe()));
    kelvora.press(Qt::Key_Return);
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Font Size")),
             qPrintable(kelvora.describe()));
    // The row's stepper.
    QVERIFY2(tabTo(QAccessible::SpinBox, QStringLiteral("Font Size")),
             qPrintable(kelvora.describe()));
    kelvora.press(Qt::Key_Up);
    QTRY_COMPARE(defaults.doubleForKey(shell::FontSizeDefaultsKey), size + 1);
    QVERIFY2(tabTo(QAccessible::Button, QStringLiteral("Close")), qPrintable(kelvora.describe()));
    kelvora.press(Qt::Key_Space);
    QTRY_VERIFY(!kelvora.find(QAccessible::ListItem, QStringLiteral("Font Size")));
    // The keyboard is back on the button that opened them.
    QTRY_COMPARE(RunningKelvora::focusWidget()->accessibleName(), QStringLiteral("Settings"));

    // A search of the folder that finds nothing, ended with Escape.
    QVERIFY2(tabTo(QAccessible::Button, QStringLiteral("Search Folder")),
             qPrintable(kelvora.describe()));
    kelvora.press(Qt::Key_Space);
    QLineEdit *field = nullptr;
    QTRY_VERIFY(field = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    QCOMPARE(field->accessibleName(), QStringLiteral("Search Folder"));
    RunningKelvora::type(QStringLiteral("nowhere"));
    QTRY_COMPARE(folderRowNames(kelvora), QStringList());
    kelvora.press(Qt::Key_Escape);
    QTRY_VERIFY(!field->isVisible());
    QTRY_COMPARE(folderRowNames(kelvora), QStringList{QStringLiteral("Note")});
    // The keyboard is back on the button that began the search.
    QTRY_VERIFY(RunningKelvora::focusWidget() && RunningKelvora::focusWidget() != field);
    QAccessibleInterface *back =
        QAccessible::queryAccessibleInterface(RunningKelvora::focusWidget());
    QVERIFY(back);
    QCOMPARE(back->role(), QAccessible::Button);
    QCOMPARE(back->text(QAccessible::Name), QStringLiteral("Search Folder"));

    // The document deleted through its row's menu.
    QVERIFY2(tabTo(QAccessible::List, QStringLiteral("Folder contents")),
             qPrintable(kelvora.describe()));
    QTRY_VERIFY(folderRow(kelvora, QStringLiteral("Note")));
    kelvora.press(Qt::Key_Down);
    kelvora.press(Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY2(kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Delete")),
             qPrintable(kelvora.describe()));
    kelvora.press(Qt::Key_Down);
    kelvora.press(Qt::Key_Return);
    QTRY_VERIFY(!QFileInfo::exists(note));
    QTRY_VERIFY(!folderRow(kelvora, QStringLiteral("Note")));

    // The document closed: the keyboard goes on in the document browser, and back into a
    // document from there.
    QVERIFY2(tabTo(QAccessible::Button, QStringLiteral("Close Document")),
             qPrintable(kelvora.describe()));
    kelvora.press(Qt::Key_Space);
    QTRY_VERIFY(!text() || !text()->isVisible());
    QWidget *focused = nullptr;
    QTRY_VERIFY((focused = RunningKelvora::focusWidget()) && focused->isVisible());
    QVERIFY2(tabTo(QAccessible::List, QStringLiteral("Locations")), qPrintable(kelvora.describe()));
    QVERIFY(RunningKelvora::focusWidget()->isVisible());

    QCOMPARE(mouse.count(), 0);
}

void KeyboardJourney::escapeClosesTheSettings_data() {
    QTest::addColumn<QStringList>("rows"); // pressed in turn from the settings' first screen
    QTest::addColumn<QString>("shown");    // a row of the screen Escape closes
    QTest::newRow("their first screen") << QStringList() << QStringLiteral("Fonts & Colors");
    QTest::newRow("a screen further in")
        << QStringList{QStringLiteral("Fonts & Colors")} << QStringLiteral("Font Size");
    QTest::newRow("a screen of their own")
        << QStringList{QStringLiteral("Advanced")} << QStringLiteral("Paragraph Number");
    // Whose list takes the keys typed as the start of a family's name.
    QTest::newRow("the font families")
        << QStringList{QStringLiteral("Fonts & Colors"), QStringLiteral("Font")}
        << QStringLiteral("Noto Mono");
    // Which takes the keyboard from its keys field as it goes.
    QTest::newRow("the extended keyboard's screen")
        << QStringList{QStringLiteral("Advanced"), QStringLiteral("Extended Keyboard")}
        << QStringLiteral("Extended Keyboard Font");
}

// Escape closes the settings as it closes a dialog, from whichever of their screens shows, and
// the keyboard goes back to the button that opened them.
void KeyboardJourney::escapeClosesTheSettings() {
    QFETCH(QStringList, rows);
    QFETCH(QString, shown);
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(openSettingsWithTheKeys(), qPrintable(kelvora.describe()));
    for (const QString &row : std::as_const(rows)) {
        QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, row), qPrintable(row));
        QVERIFY2(tabTo(QAccessible::ListItem, row), qPrintable(kelvora.describe()));
        kelvora.press(Qt::Key_Return);
    }
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, shown), qPrintable(kelvora.describe()));
    kelvora.press(Qt::Key_Escape);
    QTRY_VERIFY2(!kelvora.find(QAccessible::ListItem, shown), qPrintable(kelvora.describe()));
    QVERIFY(!kelvora.find(QAccessible::ListItem, QStringLiteral("Fonts & Colors")));
    QTRY_COMPARE(RunningKelvora::focusWidget()->accessibleName(), QStringLiteral("Settings"));
    // Nothing else went with them: the documents are there, and Escape again closes nothing,
    // also on the turns after it.
    kelvora.press(Qt::Key_Escape);
    QVERIFY(waitForNextTurn());
    QVERIFY(kelvora.find(QAccessible::ListItem, QStringLiteral("Hello")));
    QCOMPARE(RunningKelvora::focusWidget()->accessibleName(), QStringLiteral("Settings"));
}

void KeyboardJourney::returnInASettingsFieldKeepsTheKeyboardThere_data() {
    QTest::addColumn<QStringList>("screens"); // the rows that lead to the field's screen
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Link Folder") << QStringList{QStringLiteral("Dropbox")}
                                 << QStringLiteral("Link Folder") << QStringLiteral("Novel");
    QTest::newRow("Sync File Types")
        << QStringList{QStringLiteral("Dropbox")} << QStringLiteral("Sync File Types")
        << QStringLiteral("txt,md");
    QTest::newRow("New File Extension")
        << QStringList{QStringLiteral("Advanced")} << QStringLiteral("New File Extension")
        << QStringLiteral("md");
    QTest::newRow("Extended Keyboard Keys")
        << QStringList{QStringLiteral("Advanced"), QStringLiteral("Extended Keyboard")}
        << QStringLiteral("Extended Keyboard Keys") << QStringLiteral("#*");
    QTest::newRow("Hexadecimal Color")
        << QStringList{QStringLiteral("Fonts & Colors"),
                       QStringLiteral("Normal/ Light Mode Colors"),
                       QStringLiteral("Background Color")}
        << QStringLiteral("Hexadecimal Color") << QStringLiteral("FFF3D");
}

// What is typed in a text field of the settings is kept as it is typed; Return there leaves the
// keyboard in the field, with the words, and sets nothing else off. Escape still closes the
// settings.
void KeyboardJourney::returnInASettingsFieldKeepsTheKeyboardThere() {
    QFETCH(QStringList, screens);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(openSettingsWithTheKeys(), qPrintable(kelvora.describe()));
    for (const QString &row : std::as_const(screens)) {
        QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, row), qPrintable(row));
        QVERIFY2(tabTo(QAccessible::ListItem, row), qPrintable(kelvora.describe()));
        kelvora.press(Qt::Key_Return);
    }
    QVERIFY2(kelvora.waitForControl(QAccessible::EditableText, field),
             qPrintable(kelvora.describe()));
    QVERIFY2(tabTo(QAccessible::EditableText, field), qPrintable(kelvora.describe()));
    auto *edit = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget());
    QVERIFY(edit);
    kelvora.press(Qt::Key_A, Qt::ControlModifier);
    RunningKelvora::type(typed);
    QCOMPARE(edit->text(), typed);

    kelvora.press(Qt::Key_Return);
    QVERIFY(waitForNextTurn());
    QCOMPARE(RunningKelvora::focusWidget(), edit);
    QCOMPARE(edit->text(), typed);
    QVERIFY(platform::Alert::visibleAlerts().isEmpty());
    // Typing goes on there.
    RunningKelvora::type(QStringLiteral("0"));
    QCOMPARE(edit->text(), typed + QStringLiteral("0"));

    kelvora.press(Qt::Key_Escape);
    QTRY_VERIFY2(!kelvora.find(QAccessible::EditableText, field), qPrintable(kelvora.describe()));
    QVERIFY(!kelvora.find(QAccessible::ListItem, screens.constFirst()));
    QTRY_VERIFY(RunningKelvora::focusWidget() &&
                RunningKelvora::focusWidget()->window() == kelvora.window());
}

// The document browser the window starts on, with Tab alone: its bar from left to right (the
// Settings button first), then the places, then the documents, and round again. The button with
// the keyboard shows a ring.
void KeyboardJourney::theDocumentBrowserIsTabbedThroughInItsOrder() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Hello")),
             qPrintable(kelvora.describe()));
    QVERIFY2(tabTo(QAccessible::Button, QStringLiteral("Settings")),
             qPrintable(kelvora.describe()));
    const QStringList expected{
        QStringLiteral("Settings"),        QStringLiteral("Enclosing Folder"),
        QStringLiteral("Create Document"), QStringLiteral("Locations"),
        QStringLiteral("Documents"),       QStringLiteral("Settings")};
    QStringList reached{QAccessible::queryAccessibleInterface(RunningKelvora::focusWidget())
                            ->text(QAccessible::Name)};
    QWidget *create = nullptr;
    QImage createFocused;
    while (reached.size() < expected.size()) {
        kelvora.press(Qt::Key_Tab);
        QWidget *focused = RunningKelvora::focusWidget();
        QVERIFY(focused);
        const QString name =
            QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name);
        reached.append(name);
        if (name == QStringLiteral("Create Document")) {
            create = focused;
            createFocused = kelvora.screenshot(QStringLiteral("keyboard-create-document-focused"));
        }
    }
    QCOMPARE(reached, expected);
    QVERIFY(create);
    // Without the keyboard the button reads the same, without its ring: the ring is the ink
    // that differs.
    const QImage createUnfocused =
        kelvora.screenshot(QStringLiteral("keyboard-create-document-unfocused"));
    QVERIFY2(inkIn(createFocused, create) > inkIn(createUnfocused, create) + 20,
             qPrintable(QStringLiteral("%1 against %2")
                            .arg(inkIn(createFocused, create))
                            .arg(inkIn(createUnfocused, create))));

    // Shift+Tab goes back the same way.
    kelvora.press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(RunningKelvora::focusWidget()->accessibleName(), QStringLiteral("Documents"));
    kelvora.press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(RunningKelvora::focusWidget()->accessibleName(), QStringLiteral("Locations"));
}

// The window starts with the keyboard in the document browser's documents, on the first of
// them: the arrows go through them and Return opens one, with no Tab first. Tab goes on from
// there to the bar's Create Document.
void KeyboardJourney::theDocumentBrowserStartsWithTheKeysInItsDocuments() {
    RunningKelvora &kelvora = *m_kelvora;
    MousePresses mouse;
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Tips & Tricks")),
             qPrintable(kelvora.describe()));
    auto *documents = qobject_cast<QListView *>(RunningKelvora::focusWidget());
    QVERIFY2(documents, qPrintable(kelvora.describe()));
    QCOMPARE(documents->accessibleName(), QStringLiteral("Documents"));
    QTRY_COMPARE(documents->currentIndex().data().toString(), QStringLiteral("Hello"));
    // A screen reader is on that row too.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(documents);
    QVERIFY(list->focusChild());
    QCOMPARE(list->focusChild()->text(QAccessible::Name), QStringLiteral("Hello"));

    QVERIFY2(tabTo(QAccessible::Button, QStringLiteral("Create Document")),
             qPrintable(kelvora.describe()));
    QVERIFY2(tabTo(QAccessible::List, QStringLiteral("Documents")), qPrintable(kelvora.describe()));
    QCOMPARE(documents->currentIndex().data().toString(), QStringLiteral("Hello"));
    kelvora.press(Qt::Key_Down);
    QCOMPARE(documents->currentIndex().data().toString(), QStringLiteral("Tips & Tricks"));
    kelvora.press(Qt::Key_Return);
    QTRY_VERIFY(text() && text()->hasFocus());
    QAccessibleInterface *title = kelvora.find(QAccessible::EditableText, "Document title");
    QVERIFY2(title, qPrintable(kelvora.describe()));
    QCOMPARE(title->text(QAccessible::Value), QStringLiteral("Tips & Tricks"));
    QCOMPARE(mouse.count(), 0);
}

// In the document browser a name typed chooses the row it begins; in a folder just opened the
// name typed begins anew, however quickly it follows the keys that opened the folder.
void KeyboardJourney::aNameTypedInAFolderJustOpenedIsTypedAnew() {
    RunningKelvora &kelvora = *m_kelvora;
    for (const QString &name : {QStringLiteral("Notes"), QStringLiteral("Plan")})
        QVERIFY(writeText(kelvora.documentsPath() + QStringLiteral("/Work/%1.txt").arg(name), "x"));
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Work")),
             qPrintable(kelvora.describe()));
    auto *documents = qobject_cast<QListView *>(RunningKelvora::focusWidget());
    QVERIFY2(documents, qPrintable(kelvora.describe()));
    // Every key comes in quick succession of the one before, however long a step takes here.
    const int interval = QApplication::keyboardInputInterval();
    const auto intervalBack =
        qScopeGuard([interval] { QApplication::setKeyboardInputInterval(interval); });
    QApplication::setKeyboardInputInterval(3600 * 1000);

    RunningKelvora::type(QStringLiteral("work"));
    QCOMPARE(documents->currentIndex().data().toString(), QStringLiteral("Work"));
    kelvora.press(Qt::Key_Return);
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Plan")),
             qPrintable(kelvora.describe()));
    QTRY_COMPARE(documents->currentIndex().data().toString(), QStringLiteral("Notes"));
    RunningKelvora::type(QStringLiteral("pl"));
    QCOMPARE(documents->currentIndex().data().toString(), QStringLiteral("Plan"));
    // Within the folder a name goes on as it is typed.
    RunningKelvora::type(QStringLiteral("an"));
    QCOMPARE(documents->currentIndex().data().toString(), QStringLiteral("Plan"));
}

void KeyboardJourney::tabRound(QStringList *met, QStringList *unmarked) {
    RunningKelvora &kelvora = *m_kelvora;
    QWidget *first = RunningKelvora::focusWidget();
    QWidget *control = first;
    for (int step = 0; control && step < 40; ++step) {
        const QString reading = RunningKelvora::focusedReading();
        met->append(reading);
        const bool field = reading.startsWith(QString::number(int(QAccessible::EditableText)));
        const QImage focused = field ? QImage() : control->grab().toImage();
        kelvora.press(Qt::Key_Tab);
        if (!field && control->grab().toImage() == focused)
            unmarked->append(reading);
        control = RunningKelvora::focusWidget();
        if (control == first)
            break;
    }
}

void KeyboardJourney::theControlWithTheKeyboardShowsIt_data() {
    QTest::addColumn<QStringList>("settings"); // the rows pressed, from the settings' first screen
    QTest::addColumn<QString>("control");      // one the screen is there for
    QTest::newRow("the settings' steppers")
        << QStringList{QStringLiteral("Fonts & Colors")}
        << QStringLiteral("%1 Font Size").arg(int(QAccessible::SpinBox));
    QTest::newRow("the passcode screen's Cancel")
        << QStringList{QStringLiteral("Advanced"), QStringLiteral("Passcode")}
        << QStringLiteral("%1 Cancel").arg(int(QAccessible::Button));
}

// Wherever Tab takes the keyboard, the control that has it looks so: a flat button or a stepper
// as much as any other control of the screen.
void KeyboardJourney::theControlWithTheKeyboardShowsIt() {
    QFETCH(QStringList, settings);
    QFETCH(QString, control);
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Hello")),
             qPrintable(kelvora.describe()));
    QVERIFY2(openSettingsWithTheKeys(), qPrintable(kelvora.describe()));
    for (const QString &row : std::as_const(settings)) {
        // A row opens its screen, a switch (the passcode's) the screen that sets it.
        QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, row), qPrintable(row));
        const bool isSwitch = kelvora.find(QAccessible::CheckBox, row);
        const QAccessible::Role role = isSwitch ? QAccessible::CheckBox : QAccessible::ListItem;
        QVERIFY2(tabTo(role, row), qPrintable(kelvora.describe()));
        const QString pressed = RunningKelvora::focusedReading();
        kelvora.press(isSwitch ? Qt::Key_Space : Qt::Key_Return);
        // On the screen it opened.
        QTRY_VERIFY(RunningKelvora::focusedReading() != pressed &&
                    RunningKelvora::focusedReading() != QStringLiteral("nothing"));
    }
    QStringList met;
    QStringList unmarked;
    tabRound(&met, &unmarked);
    QVERIFY2(met.contains(control), qPrintable(met.join(QLatin1Char('|'))));
    QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(QLatin1Char('|'))));
}

void KeyboardJourney::typingGoesOnWhereItWasAfterAFileDialog_data() {
    QTest::addColumn<Popup>("popup");
    QTest::addColumn<QString>("row");
    // Whether a file is chosen (else the dialog is cancelled with Escape).
    QTest::addColumn<bool>("chosen");
    QTest::newRow("export as PDF, cancelled")
        << Popup::DocumentTitleMenu << QStringLiteral("Export As PDF") << false;
    QTest::newRow("export as PDF, saved")
        << Popup::DocumentTitleMenu << QStringLiteral("Export As PDF") << true;
    QTest::newRow("import, cancelled")
        << Popup::FolderTitleMenu << QStringLiteral("Import From Cloud Storage") << false;
    QTest::newRow("import, a document chosen")
        << Popup::FolderTitleMenu << QStringLiteral("Import From Cloud Storage") << true;
}

// The writer asks for a file dialog from a title menu and answers it with the keys; the words
// typed next go on in the text: the document's, or the one imported, which opens to be named
// first.
void KeyboardJourney::typingGoesOnWhereItWasAfterAFileDialog() {
    QFETCH(Popup, popup);
    QFETCH(QString, row);
    QFETCH(bool, chosen);
    RunningKelvora &kelvora = *m_kelvora;
    const QString outside = kelvora.sandbox().writeFile(QStringLiteral("Elsewhere/Letter.txt"),
                                                        QByteArrayLiteral("Dear reader, "));
    QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Hello.txt")),
             qPrintable(kelvora.describe()));
    beginWriting(QStringLiteral("Before "));
    QVERIFY2(open(popup), qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(kelvora.find(QAccessible::MenuItem, row)));
    QAccessibleInterface *name =
        kelvora.waitForControl(QAccessible::EditableText, QStringLiteral("File name:"));
    QVERIFY2(name, qPrintable(kelvora.describe()));
    QTRY_COMPARE(RunningKelvora::focusWidget(), RunningKelvora::widgetOf(name));
    QWidget *dialogWindow = RunningKelvora::widgetOf(name)->window();

    QString typedInto = m_hello;
    QString before = QStringLiteral("Before ");
    if (!chosen) {
        kelvora.press(Qt::Key_Escape);
    } else {
        kelvora.press(Qt::Key_A, Qt::ControlModifier);
        if (popup == Popup::DocumentTitleMenu) {
            RunningKelvora::type(kelvora.sandbox().path() + QStringLiteral("/Hello.pdf\n"));
        } else {
            RunningKelvora::type(outside + QLatin1Char('\n'));
            typedInto = kelvora.documentsPath() + QStringLiteral("/Letter.txt");
            before = QStringLiteral("Dear reader, ");
        }
    }
    QTRY_VERIFY(!kelvora.find(QAccessible::EditableText, QStringLiteral("File name:")));
    if (dialogWindow != kelvora.window()) {
        // The window manager gives the keyboard back to the window once its dialog has gone.
        kelvora.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(kelvora.window()));
    }
    if (typedInto != m_hello) {
        // The imported document opens to be named: its title has the keyboard, and Return
        // takes it into the text, where the writer goes on at its end.
        QTRY_VERIFY(RunningKelvora::focusWidget() &&
                    RunningKelvora::focusWidget()->accessibleName() ==
                        QStringLiteral("Document title"));
        kelvora.press(Qt::Key_Return);
        QTRY_VERIFY(text() && text()->hasFocus());
        QTRY_COMPARE(text()->toPlainText(), before);
        kelvora.press(Qt::Key_End, Qt::ControlModifier);
    }
    QTRY_VERIFY(text() && text()->hasFocus());
    RunningKelvora::type(QStringLiteral("after"));
    QVERIFY2(
        RunningKelvora::waitFor(
            [&] { return readText(typedInto).endsWith(before + QStringLiteral("after")); }, 15000),
        qPrintable(readText(typedInto).right(40)));
}

QTEST_MAIN(KeyboardJourney)
#include "tst_keyboard.moc"
