// Where the keyboard lands, in the running application: a document opened by any road takes the
// words typed next, with its caret in sight; the editor's search steps through the matches and
// leaves the one found selected in the text; a second window is reached with the keys alone; and
// the settings, the font lists among them, are worked with the keys alone.

#include "JourneySteps.h"
#include "RunningKelvora.h"

#include "app/KelvoraApplication.h"
#include "platform/instance/InstanceMessage.h"
#include "platform/ui/Window.h"
#include "shell/drawing/FontNames.h"

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <memory>
#include <optional>

using namespace JourneySteps;

namespace {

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
            (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick))
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

// Where the document is opened from.
enum class Road {
    BrowserReturn,      // the document browser's documents, Return on the row
    BrowserDoubleClick, // the same, a double-click on the row
    FolderListReturn,   // the folder list beside the editor, Return on the row
    FolderListClick,    // the same, a click on the row
    HandedOver,         // a later launch hands the file over
};

// The document browser's place the document is reached from.
enum class Place { Kelvora, Home, Computer };

const QString Typed = QStringLiteral("Typed at once");
const QString Needle = QStringLiteral("needle");

} // namespace

Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(Place)

class KeyboardLandsJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void aDocumentOpenedByAnyRoadTakesTheWordsTypedNext_data();
    void aDocumentOpenedByAnyRoadTakesTheWordsTypedNext();
    void returnInTheSearchSelectsTheNextMatchAndKeepsTheKeyboard();
    void escapeFromTheSearchLeavesTheMatchSelectedInTheText_data();
    void escapeFromTheSearchLeavesTheMatchSelectedInTheText();
    void theSearchCommandTwiceSelectsTheSearchedWords();
    void aSecondWindowIsReachedWithTheKeysAlone_data();
    void aSecondWindowIsReachedWithTheKeysAlone();
    void backInTheSettingsGoesToTheRowThatOpenedTheScreen_data();
    void backInTheSettingsGoesToTheRowThatOpenedTheScreen();
    void aPasscodeSetLeavesTheKeyboardOnItsSwitch();
    void theFontListsChooseWithTheKeysAlone();
    void returnTurnsASettingsSwitchAsSpaceDoes_data();
    void returnTurnsASettingsSwitchAsSpaceDoes();
    void aSettingsRowWithAControlPressesOnlyItsSwitch_data();
    void aSettingsRowWithAControlPressesOnlyItsSwitch();

private:
    // A long document of Documents with "needle" twice, far down, opened from the document
    // browser; its path.
    QString openLongDocument();
    // The search opened from the text with its command, the keyboard in its field, the words
    // typed there and their first match found.
    QLineEdit *searchFor(const QString &words);
    // Where the text shows position: what a click there reaches is the text itself, not a bar
    // over it or nothing.
    bool shownInText(int position) const;
    // Tab once round what the window shows, from the control with the keyboard back to it; the
    // controls met, as "role name". Empty when Tab does not come round.
    QStringList tabRound();
    // Presses Down or Up until the row at index is the current one of list, which has the
    // keyboard; false when it does not get there.
    bool arrowTo(QAccessibleInterface *list, int index);
    QTextEdit *text(platform::Window *window = nullptr) const;
    // Whether the caret of the text is drawn inside its visible part.
    static bool caretInSight(QTextEdit *text);
    // In the document browser's place, down the folders of relative (each opened with Return
    // or a double-click) to the document at its end, which is opened the same way.
    bool openInBrowser(Place place, const QString &relative, bool withReturn);
    // Makes the row named shown the current one of the documents, as a user does in a long list
    // (its name typed, the keyboard in the list), then opens it as the road says.
    bool openRow(const QString &shown, bool withReturn);

    std::unique_ptr<RunningKelvora> m_kelvora;
    QByteArray m_home;
};

// The home folder is the sandbox's own, so that the browser's "Home" place shows only what the
// journey puts there.
void KeyboardLandsJourney::initTestCase() {
    m_home = qgetenv("HOME");
}

void KeyboardLandsJourney::cleanupTestCase() {
    qputenv("HOME", m_home);
}

void KeyboardLandsJourney::init() {
    m_kelvora = std::make_unique<RunningKelvora>();
    const QString home = m_kelvora->sandbox().path() + QStringLiteral("/Home");
    QVERIFY(QDir().mkpath(home));
    qputenv("HOME", home.toUtf8());
    QVERIFY(m_kelvora->launch());
}

void KeyboardLandsJourney::cleanup() {
    m_kelvora.reset();
}

QTextEdit *KeyboardLandsJourney::text(platform::Window *window) const {
    return qobject_cast<QTextEdit *>(RunningKelvora::widgetOf(
        m_kelvora->find(QAccessible::EditableText, QStringLiteral("Document contents"), window)));
}

bool KeyboardLandsJourney::caretInSight(QTextEdit *text) {
    const QRect caret = text->cursorRect();
    return text->viewport()->rect().contains(caret.center()) && caret.height() > 0;
}

bool KeyboardLandsJourney::openRow(const QString &shown, bool withReturn) {
    RunningKelvora &kelvora = *m_kelvora;
    QAccessibleInterface *list = kelvora.find(QAccessible::List, QStringLiteral("Documents"));
    const auto listed = [list, &shown] {
        for (int index = 0; index < list->childCount(); ++index) {
            if (list->child(index)->text(QAccessible::Name) == shown)
                return true;
        }
        return false;
    };
    // In a folder just opened the name is typed anew, however soon it follows the one before.
    if (!list || !RunningKelvora::waitFor(listed))
        return false;
    RunningKelvora::type(shown);
    QAccessibleInterface *current = list->focusChild();
    if (!current || current->text(QAccessible::Name) != shown)
        return false;
    if (withReturn)
        kelvora.press(Qt::Key_Return);
    else if (!kelvora.doubleClick(current))
        return false;
    return true;
}

bool KeyboardLandsJourney::openInBrowser(Place place, const QString &relative, bool withReturn) {
    RunningKelvora &kelvora = *m_kelvora;
    const QString name = place == Place::Kelvora ? QCoreApplication::applicationName()
                         : place == Place::Home  ? QStringLiteral("Home")
                                                 : QStringLiteral("Computer");
    if (!kelvora.click(kelvora.waitForControl(QAccessible::ListItem, name)))
        return false;
    // From the places on to the documents.
    kelvora.press(Qt::Key_Tab);
    const QStringList names = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype step = 0; step < names.size(); ++step) {
        const bool document = step == names.size() - 1;
        if (!openRow(document ? QFileInfo(names[step]).completeBaseName() : names[step],
                     withReturn))
            return false;
    }
    return true;
}

void KeyboardLandsJourney::aDocumentOpenedByAnyRoadTakesTheWordsTypedNext_data() {
    QTest::addColumn<Road>("road");
    QTest::addColumn<Place>("place");
    for (const Place place : {Place::Kelvora, Place::Home, Place::Computer}) {
        const char *where = place == Place::Kelvora ? "Kelvora"
                            : place == Place::Home  ? "Home"
                                                    : "Computer";
        QTest::addRow("browser, %s, Return", where) << Road::BrowserReturn << place;
        QTest::addRow("browser, %s, double-click", where) << Road::BrowserDoubleClick << place;
    }
    QTest::newRow("folder list, Return") << Road::FolderListReturn << Place::Kelvora;
    QTest::newRow("folder list, click") << Road::FolderListClick << Place::Kelvora;
    QTest::newRow("handed over") << Road::HandedOver << Place::Kelvora;
}

// The user opens a document and types at once, without a click in the text: the words go into
// that document, where the caret shows them.
void KeyboardLandsJourney::aDocumentOpenedByAnyRoadTakesTheWordsTypedNext() {
    QFETCH(Road, road);
    QFETCH(Place, place);
    RunningKelvora &kelvora = *m_kelvora;
    const QString home = QString::fromUtf8(qgetenv("HOME"));
    const QString letter = kelvora.sandbox().writeFile(QStringLiteral("Home/Writing/Letter.txt"),
                                                       QByteArrayLiteral("Dear reader, "));
    // From Computer the walk starts at the root. A folder of the journey's own there keeps it out
    // of the shared temporary folder, whose many entries come and go as other tests run; where the
    // root takes no folder, the walk goes through the sandbox.
    std::optional<QTemporaryDir> computer;
    QString computerLetter = letter;
    if (place == Place::Computer) {
        computer.emplace(QDir::rootPath() + QStringLiteral("kelvora-journey-XXXXXX"));
        if (computer->isValid()) {
            computerLetter = computer->filePath(QStringLiteral("Writing/Letter.txt"));
            QVERIFY(QDir(computer->path()).mkpath(QStringLiteral("Writing")));
            QVERIFY(QFile::copy(letter, computerLetter));
        }
    }
    QVERIFY(QDir(kelvora.documentsPath()).mkpath(QStringLiteral("Drafts")));
    QString document = kelvora.documentsPath() + QStringLiteral("/Drafts/Scene.txt");
    {
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("The scene begins. ");
    }
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Hello")),
             qPrintable(kelvora.describe()));

    switch (road) {
    case Road::BrowserReturn:
    case Road::BrowserDoubleClick: {
        const bool withReturn = road == Road::BrowserReturn;
        QString relative = QStringLiteral("Drafts/Scene.txt");
        if (place == Place::Home) {
            document = letter;
            relative = QStringLiteral("Writing/Letter.txt");
        } else if (place == Place::Computer) {
            document = computerLetter;
            relative = QDir::cleanPath(computerLetter).mid(1);
        }
        QVERIFY2(openInBrowser(place, relative, withReturn), qPrintable(kelvora.describe()));
        break;
    }
    case Road::FolderListReturn:
    case Road::FolderListClick: {
        // Hello is open; the folder list beside it shows Drafts.
        QVERIFY(kelvora.openFromDocumentBrowser(QStringLiteral("Hello.txt")));
        QVERIFY(clickFolderRow(kelvora, QStringLiteral("Drafts")));
        QTRY_VERIFY(folderRow(kelvora, QStringLiteral("Scene")));
        if (road == Road::FolderListClick) {
            QVERIFY(clickFolderRow(kelvora, QStringLiteral("Scene")));
        } else {
            // The keyboard in the list, on the row: Return.
            QTRY_VERIFY(RunningKelvora::focusWidget() ==
                        RunningKelvora::widgetOf(folderList(kelvora)));
            kelvora.press(Qt::Key_Down);
            kelvora.press(Qt::Key_Return);
        }
        break;
    }
    case Road::HandedOver: {
        const platform::LaunchReply reply = kelvora.kelvora().dispatchLaterLaunch(
            platform::LaunchMessage{QDir::currentPath(), {letter}});
        QVERIFY2(reply.errors.isEmpty(), qPrintable(reply.errors.join(QLatin1Char('\n'))));
        // A copy in Documents is what opens.
        document = kelvora.documentsPath() + QStringLiteral("/Letter.txt");
        break;
    }
    }
    const QString before = readText(document);
    QVERIFY(!before.isEmpty());
    // The user waits until the document's words show.
    QTRY_VERIFY2(text() && text()->toPlainText() == before, qPrintable(kelvora.describe()));
    QTRY_VERIFY2(text()->hasFocus(),
                 RunningKelvora::focusWidget()
                     ? qPrintable(RunningKelvora::focusWidget()->metaObject()->className())
                     : "nothing has the keyboard");
    QVERIFY(caretInSight(text()));
    RunningKelvora::type(Typed);
    QVERIFY(caretInSight(text()));
    QVERIFY2(RunningKelvora::waitFor([&] { return readText(document).contains(Typed); }, 15000),
             qPrintable(readText(document)));
    QCOMPARE(readText(document).remove(Typed), before);
}

QString KeyboardLandsJourney::openLongDocument() {
    RunningKelvora &kelvora = *m_kelvora;
    QString text;
    for (int line = 1; line <= 240; ++line) {
        if (line == 120)
            text += QStringLiteral("the first needle lies here\n");
        else if (line == 220)
            text += QStringLiteral("the second needle lies here\n");
        else
            text += QStringLiteral("line %1 of the long document\n").arg(line);
    }
    const QString path = kelvora.documentsPath() + QStringLiteral("/Long.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.toUtf8().size())
        return {};
    file.close();
    if (!kelvora.openFromDocumentBrowser(QStringLiteral("Long.txt")) ||
        !RunningKelvora::waitFor([this, &text] {
            return this->text() && this->text()->hasFocus() && this->text()->toPlainText() == text;
        }))
        return {};
    return path;
}

QLineEdit *KeyboardLandsJourney::searchFor(const QString &words) {
    RunningKelvora &kelvora = *m_kelvora;
    kelvora.press(Qt::Key_F, Qt::ControlModifier);
    QLineEdit *field = nullptr;
    if (!RunningKelvora::waitFor([&] {
            field = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget());
            return field && field->accessibleName() == QStringLiteral("Search Document");
        }))
        return nullptr;
    RunningKelvora::type(words);
    // The count shows the first match found, half a second after the last key.
    QAccessibleInterface *count = nullptr;
    RunningKelvora::waitFor([&] {
        count = kelvora.find(QAccessible::StaticText, QStringLiteral("1/2"));
        return count != nullptr;
    });
    return count ? field : nullptr;
}

bool KeyboardLandsJourney::shownInText(int position) const {
    QTextEdit *edit = text();
    QTextCursor cursor(edit->document());
    cursor.setPosition(position);
    const QPoint point = edit->viewport()->mapTo(edit->window(), edit->cursorRect(cursor).center());
    return edit->window()->rect().contains(point) &&
           edit->window()->childAt(point) == edit->viewport();
}

// Return in the search field selects the next match in the text and scrolls it into view, and
// the field keeps the keyboard: what is typed next goes on in the search, not over the match;
// Shift+Return goes back.
void KeyboardLandsJourney::returnInTheSearchSelectsTheNextMatchAndKeepsTheKeyboard() {
    RunningKelvora &kelvora = *m_kelvora;
    const QString path = openLongDocument();
    QVERIFY2(!path.isEmpty(), qPrintable(kelvora.describe()));
    const QString before = readText(path);
    const int first = int(before.indexOf(Needle));
    const int second = int(before.indexOf(Needle, first + 1));
    QLineEdit *field = searchFor(Needle);
    QVERIFY2(field, qPrintable(kelvora.describe()));
    QTRY_COMPARE(text()->textCursor().selectionStart(), first);

    kelvora.press(Qt::Key_Return);
    QVERIFY(kelvora.waitForControl(QAccessible::StaticText, QStringLiteral("2/2")));
    QCOMPARE(text()->textCursor().selectionStart(), second);
    QCOMPARE(text()->textCursor().selectedText(), Needle);
    QTRY_VERIFY(shownInText(second));
    QVERIFY(!shownInText(first));
    QCOMPARE(RunningKelvora::focusWidget(), field);

    // Typed on, the words go into the search; the text keeps every word.
    RunningKelvora::type(QStringLiteral(" lies"));
    QCOMPARE(field->text(), Needle + QStringLiteral(" lies"));
    QCOMPARE(text()->toPlainText(), before);
    for (int key = 0; key < 5; ++key)
        kelvora.press(Qt::Key_Backspace);
    QCOMPARE(field->text(), Needle);

    kelvora.press(Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(kelvora.waitForControl(QAccessible::StaticText, QStringLiteral("1/2")));
    QCOMPARE(text()->textCursor().selectionStart(), first);
    QTRY_VERIFY(shownInText(first));
    QCOMPARE(RunningKelvora::focusWidget(), field);
    kelvora.press(Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(kelvora.waitForControl(QAccessible::StaticText, QStringLiteral("2/2")));
    QCOMPARE(text()->textCursor().selectionStart(), second);
    QCOMPARE(readText(path), before);
}

void KeyboardLandsJourney::escapeFromTheSearchLeavesTheMatchSelectedInTheText_data() {
    // Whether Escape is pressed in the text (else in the search field).
    QTest::addColumn<bool>("inTheText");
    QTest::newRow("from the field") << false;
    QTest::newRow("from the text") << true;
}

// Escape closes the search, from its field or from the text, and the keyboard is in the text at
// the match found: the words typed next go on there, in sight.
void KeyboardLandsJourney::escapeFromTheSearchLeavesTheMatchSelectedInTheText() {
    QFETCH(bool, inTheText);
    RunningKelvora &kelvora = *m_kelvora;
    const QString path = openLongDocument();
    QVERIFY2(!path.isEmpty(), qPrintable(kelvora.describe()));
    const QString before = readText(path);
    const int second = int(before.indexOf(Needle, before.indexOf(Needle) + 1));
    QLineEdit *field = searchFor(Needle);
    QVERIFY2(field, qPrintable(kelvora.describe()));
    kelvora.press(Qt::Key_Return);
    QVERIFY(kelvora.waitForControl(QAccessible::StaticText, QStringLiteral("2/2")));
    // The text scrolls to the match found.
    QTRY_VERIFY(shownInText(second));
    if (inTheText) {
        // The user clicks into the text beside the match, the search still open, and takes the
        // match again with the arrows.
        QTextCursor cursor(text()->document());
        cursor.setPosition(second + int(Needle.size()));
        kelvora.clickAt(
            text()->window(),
            text()->viewport()->mapTo(text()->window(), text()->cursorRect(cursor).center()));
        QTRY_VERIFY(text()->hasFocus());
        QVERIFY(field->isVisible());
        for (int key = 0; key < Needle.size(); ++key)
            kelvora.press(Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(text()->textCursor().selectedText(), Needle);
    }
    kelvora.press(Qt::Key_Escape);
    QTRY_VERIFY(!field->isVisible());
    QVERIFY(!kelvora.find(QAccessible::ToolBar, QStringLiteral("Search and Replace")));
    QTRY_VERIFY(text()->hasFocus());
    QCOMPARE(text()->textCursor().selectionStart(), second);
    QCOMPARE(text()->textCursor().selectedText(), Needle);
    QVERIFY(shownInText(second));

    kelvora.press(Qt::Key_Right);
    RunningKelvora::type(QStringLiteral(" found"));
    QVERIFY(shownInText(text()->textCursor().position()));
    QVERIFY2(
        RunningKelvora::waitFor(
            [&] { return readText(path).contains(QStringLiteral("needle found lies")); }, 15000),
        qPrintable(readText(path).mid(second - 20, 60)));
    QCOMPARE(readText(path).remove(QStringLiteral(" found")), before);
}

// The search command with the search open takes the keyboard back to the search field, its
// words selected so that new ones replace them; from the text as from the field.
void KeyboardLandsJourney::theSearchCommandTwiceSelectsTheSearchedWords() {
    RunningKelvora &kelvora = *m_kelvora;
    const QString path = openLongDocument();
    QVERIFY2(!path.isEmpty(), qPrintable(kelvora.describe()));
    const QString before = readText(path);
    QLineEdit *field = searchFor(Needle);
    QVERIFY2(field, qPrintable(kelvora.describe()));

    kelvora.press(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(field->isVisible());
    QCOMPARE(RunningKelvora::focusWidget(), field);
    QCOMPARE(field->selectedText(), Needle);
    RunningKelvora::type(QStringLiteral("second"));
    QCOMPARE(field->text(), QStringLiteral("second"));
    kelvora.press(Qt::Key_Return);
    QVERIFY(kelvora.waitForControl(QAccessible::StaticText, QStringLiteral("1/1")));
    const int found = int(before.indexOf(QStringLiteral("second")));
    QCOMPARE(text()->textCursor().selectionStart(), found);
    QTRY_VERIFY(shownInText(found));

    // From the text, the search still open.
    QTextCursor cursor(text()->document());
    cursor.setPosition(found);
    kelvora.clickAt(text()->window(), text()->viewport()->mapTo(
                                          text()->window(), text()->cursorRect(cursor).center()));
    QTRY_VERIFY(text()->hasFocus());
    kelvora.press(Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(RunningKelvora::focusWidget(), field);
    QVERIFY(field->isVisible());
    QCOMPARE(field->selectedText(), QStringLiteral("second"));
    QCOMPARE(readText(path), before);
}

void KeyboardLandsJourney::aSecondWindowIsReachedWithTheKeysAlone_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Menu key") << Qt::Key_Menu << Qt::KeyboardModifiers(Qt::NoModifier);
    QTest::newRow("Shift+F10") << Qt::Key_F10 << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

// From the document browser the window starts on, with keys alone: the row's menu of a document,
// its "Open in a New Window", and the words typed next in the new window's editor go into that
// document; the first window still shows its browser.
void KeyboardLandsJourney::aSecondWindowIsReachedWithTheKeysAlone() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    RunningKelvora &kelvora = *m_kelvora;
    MousePresses mouse;
    const QString tips = kelvora.documentsPath() + QStringLiteral("/Tips & Tricks.txt");
    const QString before = readText(tips);
    QVERIFY(!before.isEmpty());
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Tips & Tricks")),
             qPrintable(kelvora.describe()));
    platform::Window *first = kelvora.window();
    // The keyboard starts in the documents, on the first of them.
    QTRY_COMPARE(RunningKelvora::focusWidget()->accessibleName(), QStringLiteral("Documents"));
    kelvora.press(Qt::Key_Down);
    kelvora.press(key, modifiers);
    QAccessibleInterface *newWindow =
        kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Open in a New Window"));
    QVERIFY2(newWindow, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.find(QAccessible::MenuItem, QStringLiteral("Open")));
    // Down to it, past Open and the separator.
    kelvora.press(Qt::Key_Down);
    kelvora.press(Qt::Key_Down);
    kelvora.press(Qt::Key_Return);

    QTRY_COMPARE(kelvora.windows().size(), 2);
    platform::Window *second = kelvora.windows().at(1);
    QVERIFY(QTest::qWaitForWindowActive(second));
    QTRY_VERIFY(text(second) && text(second)->toPlainText() == before);
    QTRY_VERIFY(text(second)->hasFocus());
    QVERIFY(caretInSight(text(second)));
    RunningKelvora::type(Typed);
    QVERIFY2(RunningKelvora::waitFor([&] { return readText(tips).contains(Typed); }, 15000),
             qPrintable(readText(tips)));
    QCOMPARE(readText(tips).remove(Typed), before);
    QVERIFY(kelvora.find(QAccessible::List, QStringLiteral("Documents"), first));
    QVERIFY(!text(first));
    QCOMPARE(mouse.count(), 0);
}

QStringList KeyboardLandsJourney::tabRound() {
    QWidget *start = RunningKelvora::focusWidget();
    QStringList met;
    for (int step = 0; step < 60; ++step) {
        m_kelvora->press(Qt::Key_Tab);
        if (RunningKelvora::focusWidget() == start)
            return met;
        met << RunningKelvora::focusedReading();
    }
    return {};
}

void KeyboardLandsJourney::backInTheSettingsGoesToTheRowThatOpenedTheScreen_data() {
    QTest::addColumn<QString>("screen");
    for (const char *screen :
         {"Dropbox", "Fonts & Colors", "TextExpander", "Advanced", "Help", "Privacy Policy"})
        QTest::newRow(screen) << QString::fromUtf8(screen);
}

// In the settings, with the keys alone: a row opens its screen with the keyboard in it, Tab
// stops only on what does something (a row, a switch, a button; never the panel under them),
// and Back gives the keyboard back to the row that opened the screen.
void KeyboardLandsJourney::backInTheSettingsGoesToTheRowThatOpenedTheScreen() {
    QFETCH(QString, screen);
    RunningKelvora &kelvora = *m_kelvora;
    MousePresses mouse;
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Hello")),
             qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.tabTo(QAccessible::Button, QStringLiteral("Settings")),
             qPrintable(kelvora.describe()));
    kelvora.press(Qt::Key_Return);
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, screen), qPrintable(kelvora.describe()));
    const QString panel = QString::number(int(QAccessible::Client));
    QStringList met = tabRound();
    QVERIFY2(!met.isEmpty(), qPrintable(RunningKelvora::focusedReading()));
    QVERIFY2(std::none_of(met.cbegin(), met.cend(),
                          [&panel](const QString &each) { return each.startsWith(panel); }),
             qPrintable(met.join(QLatin1Char('|'))));

    QVERIFY2(kelvora.tabTo(QAccessible::ListItem, screen), qPrintable(kelvora.describe()));
    kelvora.press(Qt::Key_Return);
    QAccessibleInterface *back =
        kelvora.waitForControl(QAccessible::Button, QStringLiteral("Back"));
    QVERIFY2(back, qPrintable(kelvora.describe()));
    // The keyboard is in the screen shown, on a control that does something.
    QWidget *focused = RunningKelvora::focusWidget();
    QVERIFY2(focused && focused->isVisible() && !RunningKelvora::focusedReading().startsWith(panel),
             qPrintable(RunningKelvora::focusedReading()));
    met = tabRound();
    QVERIFY2(!met.isEmpty(), qPrintable(RunningKelvora::focusedReading()));
    QVERIFY2(std::none_of(met.cbegin(), met.cend(),
                          [&panel](const QString &each) { return each.startsWith(panel); }),
             qPrintable(met.join(QLatin1Char('|'))));

    QVERIFY2(kelvora.pressWithKeys(QAccessible::Button, QStringLiteral("Back")),
             qPrintable(kelvora.describe()));
    QTRY_VERIFY(!kelvora.find(QAccessible::Button, QStringLiteral("Back")));
    QTRY_COMPARE(RunningKelvora::focusedReading(),
                 QStringLiteral("%1 %2").arg(int(QAccessible::ListItem)).arg(screen));
    QCOMPARE(mouse.count(), 0);
}

// A passcode set from the Advanced settings with the keys alone: once its screen closes, the
// keyboard is back on the switch that asked for it, which is on.
void KeyboardLandsJourney::aPasscodeSetLeavesTheKeyboardOnItsSwitch() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Hello")),
             qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.pressWithKeys(QAccessible::Button, QStringLiteral("Settings")),
             qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.pressWithKeys(QAccessible::ListItem, QStringLiteral("Advanced")),
             qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.waitForControl(QAccessible::CheckBox, QStringLiteral("Passcode")),
             qPrintable(kelvora.describe()));
    QVERIFY(kelvora.tabTo(QAccessible::CheckBox, QStringLiteral("Passcode")));
    QWidget *toggle = RunningKelvora::focusWidget();
    kelvora.press(Qt::Key_Space);
    QTRY_VERIFY(RunningKelvora::focusWidget() != toggle &&
                RunningKelvora::focusWidget()->accessibleName() == QStringLiteral("Passcode"));
    const QPointer<QWidget> field = RunningKelvora::focusWidget();
    RunningKelvora::type(QStringLiteral("2580"));
    QVERIFY(
        kelvora.waitForControl(QAccessible::StaticText, QStringLiteral("Re-enter your passcode")));
    RunningKelvora::type(QStringLiteral("2580"));
    QTRY_VERIFY(!field || !field->isVisible());
    QTRY_COMPARE(RunningKelvora::focusedReading(),
                 QStringLiteral("%1 Passcode").arg(int(QAccessible::CheckBox)));
    QVERIFY(QAccessible::queryAccessibleInterface(RunningKelvora::focusWidget())->state().checked);
}

bool KeyboardLandsJourney::arrowTo(QAccessibleInterface *list, int index) {
    const QString name = list->child(index)->text(QAccessible::Name);
    for (int step = 0; step < list->childCount(); ++step) {
        QAccessibleInterface *current = list->focusChild();
        if (!current)
            return false;
        const int at = list->indexOfChild(current);
        if (at == index)
            return current->text(QAccessible::Name) == name;
        m_kelvora->press(at < index ? Qt::Key_Down : Qt::Key_Up);
    }
    return false;
}

// The font lists with the keys alone, the editor open under the settings: the family list opens
// with the keyboard on the chosen family, which reads as selected and checked; the arrows move
// without choosing; Return chooses a family and Space a face, and the editor writes in each at
// once; the right arrow opens a family's faces; Back gives the keyboard to the family's row, and
// Back again to the Font row.
void KeyboardLandsJourney::theFontListsChooseWithTheKeysAlone() {
    RunningKelvora &kelvora = *m_kelvora;
    MousePresses mouse;
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Hello")),
             qPrintable(kelvora.describe()));
    QVERIFY(openRow(QStringLiteral("Hello"), true));
    QPointer<QTextEdit> editor;
    QTRY_VERIFY((editor = text()) && RunningKelvora::focusWidget() == editor);
    const QString startFamily = editor->font().family();
    kelvora.press(Qt::Key_Comma, Qt::ControlModifier);
    QVERIFY2(waitForOpened(kelvora, QAccessible::ListItem, QStringLiteral("Fonts & Colors"), false),
             qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.pressWithKeys(QAccessible::ListItem, QStringLiteral("Fonts & Colors")),
             qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.pressWithKeys(QAccessible::ListItem, QStringLiteral("Font")),
             qPrintable(kelvora.describe()));

    QAccessibleInterface *families =
        waitForOpened(kelvora, QAccessible::List, QStringLiteral("Font"), true);
    QVERIFY2(families, qPrintable(kelvora.describe()));
    QAccessibleInterface *current = families->focusChild();
    QVERIFY(current);
    QCOMPARE(current->text(QAccessible::Name), startFamily);
    QVERIFY(current->state().selected && current->state().checked);
    const int started = families->indexOfChild(current);
    const QString press = QAccessibleActionInterface::pressAction();
    int single = -1;
    int several = -1;
    for (int index = 0; index < families->childCount(); ++index) {
        const QStringList actions = families->child(index)->actionInterface()->actionNames();
        QVERIFY2(actions.value(0) == press, qPrintable(actions.join(QLatin1Char(' '))));
        if (index == started)
            continue;
        if (single < 0 && actions.size() == 1)
            single = index;
        if (several < 0 && actions.size() == 2)
            several = index;
    }
    // scripts/bootstrap installs both (Noto Mono; DejaVu Sans).
    QVERIFY2(single >= 0 && several >= 0,
             "no other installed font family with one face and with several faces");
    const QString singleName = families->child(single)->text(QAccessible::Name);
    const QString severalName = families->child(several)->text(QAccessible::Name);

    // The arrows move and choose nothing; Return chooses.
    QVERIFY(arrowTo(families, single));
    QCOMPARE(editor->font().family(), startFamily);
    QVERIFY(families->child(started)->state().checked);
    QVERIFY(!families->child(single)->state().selected);
    kelvora.press(Qt::Key_Return);
    QTRY_COMPARE(editor->font().family(), singleName);
    QVERIFY(families->child(single)->state().selected && families->child(single)->state().checked);
    QVERIFY(!families->child(started)->state().selected);
    QVERIFY(!families->child(started)->state().checked);
    QCOMPARE(families->focusChild()->text(QAccessible::Name), singleName);

    // The right arrow opens the faces; Space chooses the last.
    QVERIFY(arrowTo(families, several));
    kelvora.press(Qt::Key_Right);
    QAccessibleInterface *faces =
        waitForOpened(kelvora, QAccessible::List, severalName + QStringLiteral(" Faces"), true);
    QVERIFY2(faces, qPrintable(kelvora.describe()));
    QVERIFY(faces->childCount() > 1);
    QVERIFY(faces->focusChild());
    const int last = faces->childCount() - 1;
    const QString face = faces->child(last)->text(QAccessible::Name);
    QVERIFY(arrowTo(faces, last));
    QCOMPARE(editor->font().family(), singleName);
    kelvora.press(Qt::Key_Space);
    QTRY_COMPARE(FontNames::displayName(FontNames::fontName(editor->font())), face);
    QCOMPARE(editor->font().family(), severalName);
    QVERIFY(faces->child(last)->state().selected && faces->child(last)->state().checked);
    QCOMPARE(faces->focusChild()->text(QAccessible::Name), face);

    // Back to the family's row, which is chosen now; Back again to the Font row.
    QVERIFY2(kelvora.pressWithKeys(QAccessible::Button, QStringLiteral("Back")),
             qPrintable(kelvora.describe()));
    QTRY_VERIFY(RunningKelvora::focusWidget() == RunningKelvora::widgetOf(families));
    QCOMPARE(families->focusChild()->text(QAccessible::Name), severalName);
    QVERIFY(families->focusChild()->state().checked);
    QVERIFY(!families->child(single)->state().checked);
    QVERIFY2(kelvora.pressWithKeys(QAccessible::Button, QStringLiteral("Back")),
             qPrintable(kelvora.describe()));
    QTRY_COMPARE(RunningKelvora::focusedReading(),
                 QStringLiteral("%1 Font").arg(int(QAccessible::ListItem)));
    QCOMPARE(mouse.count(), 0);
}

void KeyboardLandsJourney::returnTurnsASettingsSwitchAsSpaceDoes_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("name");
    QTest::newRow("Block Cursor") << QStringLiteral("Fonts & Colors")
                                  << QStringLiteral("Block Cursor");
    QTest::newRow("Typewriter Mode")
        << QStringLiteral("Advanced") << QStringLiteral("Typewriter Mode");
}

// A switch of the settings stands for its row, and turns with Return and Enter as with Space, as
// every other row answers either; the keyboard stays on it.
void KeyboardLandsJourney::returnTurnsASettingsSwitchAsSpaceDoes() {
    QFETCH(QString, screen);
    QFETCH(QString, name);
    RunningKelvora &kelvora = *m_kelvora;
    MousePresses mouse;
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Hello")),
             qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.pressWithKeys(QAccessible::Button, QStringLiteral("Settings")),
             qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.pressWithKeys(QAccessible::ListItem, screen), qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.waitForControl(QAccessible::CheckBox, name), qPrintable(kelvora.describe()));
    QVERIFY(kelvora.tabTo(QAccessible::CheckBox, name));
    const auto turned = [&name] {
        QAccessibleInterface *focused =
            QAccessible::queryAccessibleInterface(RunningKelvora::focusWidget());
        if (!focused || focused->role() != QAccessible::CheckBox ||
            focused->text(QAccessible::Name) != name)
            return -1;
        return focused->state().checked ? 1 : 0;
    };
    const int was = turned();
    QVERIFY(was >= 0);
    kelvora.press(Qt::Key_Return);
    QTRY_COMPARE(turned(), 1 - was);
    kelvora.press(Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(turned(), was);
    kelvora.press(Qt::Key_Space);
    QTRY_COMPARE(turned(), 1 - was);
    QCOMPARE(mouse.count(), 0);
}

void KeyboardLandsJourney::aSettingsRowWithAControlPressesOnlyItsSwitch_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("name");
    // The control the row holds, as a screen reader reads it.
    QTest::addColumn<QAccessible::Role>("control");
    const QString fonts = QStringLiteral("Fonts & Colors");
    const QString advanced = QStringLiteral("Advanced");
    QTest::newRow("switch") << fonts << QStringLiteral("Block Cursor") << QAccessible::CheckBox;
    QTest::newRow("another switch")
        << advanced << QStringLiteral("Typewriter Mode") << QAccessible::CheckBox;
    QTest::newRow("stepper") << fonts << QStringLiteral("Font Size") << QAccessible::SpinBox;
    QTest::newRow("slider") << fonts << QStringLiteral("Interface Tint") << QAccessible::Slider;
    QTest::newRow("field") << advanced << QStringLiteral("New File Extension")
                           << QAccessible::EditableText;
}

// A settings row that holds a control offers a screen reader only what does something: pressing
// a switch's row turns the switch, as Return on it does; a row with a stepper, a slider or a
// field offers no press, its control its own actions.
void KeyboardLandsJourney::aSettingsRowWithAControlPressesOnlyItsSwitch() {
    QFETCH(QString, screen);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, control);
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Hello")),
             qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.pressWithKeys(QAccessible::Button, QStringLiteral("Settings")),
             qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.pressWithKeys(QAccessible::ListItem, screen), qPrintable(kelvora.describe()));
    QVERIFY2(kelvora.waitForControl(control, name), qPrintable(kelvora.describe()));
    // Found afresh at each step: a change may build the screen's rows again.
    const auto rowHolding = [&kelvora, control, &name]() -> QAccessibleInterface * {
        QAccessibleInterface *row = kelvora.find(control, name);
        while (row && row->role() != QAccessible::ListItem)
            row = row->parent();
        return row && row->text(QAccessible::Name) == name ? row : nullptr;
    };
    const auto actionsOfRow = [&rowHolding] {
        QAccessibleInterface *row = rowHolding();
        return row && row->actionInterface() ? row->actionInterface()->actionNames()
                                             : QStringList();
    };
    QVERIFY2(rowHolding(), qPrintable(kelvora.describe()));
    if (control != QAccessible::CheckBox) {
        QVERIFY2(actionsOfRow().isEmpty(), qPrintable(actionsOfRow().join(QLatin1Char(' '))));
        return;
    }
    const QString press = QAccessibleActionInterface::pressAction();
    QCOMPARE(actionsOfRow(), QStringList(press));
    const auto turnedOn = [&kelvora, control, &name] {
        QAccessibleInterface *held = kelvora.find(control, name);
        return held ? int(held->state().checked) : -1;
    };
    const int was = turnedOn();
    QVERIFY(was >= 0);
    rowHolding()->actionInterface()->doAction(press);
    QTRY_COMPARE(turnedOn(), 1 - was);
    rowHolding()->actionInterface()->doAction(press);
    QTRY_COMPARE(turnedOn(), was);
}

QTEST_MAIN(KeyboardLandsJourney)
#include "tst_keyboardlands.moc"
