#include "TestSandbox.h"

#include "editor/EditorSettings.h"
#include "editor/FileView.h"
#include "editor/FileViewDelegate.h"
#include "editor/KeyCommands.h"
#include "editor/WritingAids.h"
#include "platform/UserDefaults.h"
#include "platform/ui/MenuController.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/ShellKeys.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QTest>
#include <QTextEdit>

using editor::FileView;
using editor::KeyCommands;
using editor::WritingAids;
using platform::TextRange;

Q_DECLARE_METATYPE(TextRange)

namespace {

// Records what the text view asks of its controller.
class RecordingDelegate : public QObject, public editor::FileViewDelegate {
    Q_OBJECT

public:
    QStringList calls;
    QList<QObject *> senders;

    void rename(QObject *sender) override { record("rename", sender); }
    void syncDirectory(QObject *sender) override { record("syncDirectory", sender); }
    shell::BrowserViewController *browserViewController() const override { return nullptr; }
    void print(QObject *sender) override { record("print", sender); }
    void emailD(QObject *sender) override { record("emailD", sender); }
    void openIn(QObject *sender) override { record("openIn", sender); }
    void exportDocument(QObject *sender) override { record("export", sender); }
    void showWordCount(QObject *sender) override { record("showWordCount", sender); }
    void goDBVC(QObject *sender) override { record("goDBVC", sender); }
    void keyCommandBeginSearch(QObject *sender) override {
        record("keyCommandBeginSearch", sender);
    }
    void searchPreviousMatch() override { record("searchPreviousMatch", nullptr); }
    void searchNextMatch() override { record("searchNextMatch", nullptr); }
    void exitSearch(QObject *sender) override { record("exitSearch", sender); }

public Q_SLOTS:
    void openUrl(const QUrl &url) { opened.append(url); }

public:
    QList<QUrl> opened;

private:
    void record(const char *name, QObject *sender) {
        calls.append(QString::fromLatin1(name));
        senders.append(sender);
    }
};

const QStringList ChangedKeys = {shell::FontSizeDefaultsKey,
                                 shell::LineHeightMultipleDefaultsKey,
                                 shell::SpaceMarginMultipleDefaultsKey,
                                 shell::EnableTypewriterMode,
                                 shell::EnableLiveWordCountMode,
                                 shell::EnableSynAntRhysKey,
                                 shell::DetectLinksDefaultsKey};

// A shown, focused editing text view with a recording delegate and the settings as registered.
struct Editing {
    RecordingDelegate delegate;
    FileView view;

    explicit Editing(const QString &text = QString()) {
        reset();
        view.setFileDelegate(&delegate);
        view.resize(400, 300);
        view.show();
        view.setText(text);
        QApplication::setActiveWindow(&view);
        view.becomeFirstResponder();
    }
    ~Editing() { reset(); }

    static void reset() {
        for (const QString &key : ChangedKeys)
            platform::UserDefaults::standard().removeObject(key);
        editor::rootSettings().clearDefaultsCaches(false);
    }
};

double stored(const QString &key) {
    return platform::UserDefaults::standard().doubleForKey(key);
}

} // namespace

class WritingAidsTest : public QObject {
    Q_OBJECT

    TestSandbox m_sandbox;

private Q_SLOTS:
    void singleMarginClickMovesTheCaret_data();
    void singleMarginClickMovesTheCaret();
    void doubleMarginClickMovesByWords_data();
    void doubleMarginClickMovesByWords();
    void marginClickNeverScrolls();
    void marginClickOutsideEditingBeginsEditingThere();
    void wordCountTitle_data();
    void wordCountTitle();
    void wordToolsOnlyForOneWord_data();
    void wordToolsOnlyForOneWord();
    void editMenuCountsWordsAndAsksTheController();
    void detectedLinks_data();
    void detectedLinks();
    void linkModeClickBeginsEditingLater();
    void linkModeDoubleClickCancelsBeginEditing();
    void linkModeClickOnALinkOpensIt();

    void offeredCommandsFollowTheDocumentKind_data();
    void offeredCommandsFollowTheDocumentKind();
    void keysReachTheirActions_data();
    void keysReachTheirActions();
    void storedSettingsStepWithinBounds_data();
    void storedSettingsStepWithinBounds();
    void fontSizeCommandsApplyTheFont();
};

// ---- Margins ----

void WritingAidsTest::singleMarginClickMovesTheCaret_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextRange>("selection");
    QTest::addColumn<bool>("left");
    QTest::addColumn<qsizetype>("caret");
    const QString words = QStringLiteral("one two three");
    QTest::newRow("left") << words << TextRange{4, 0} << true << qsizetype(3);
    QTest::newRow("left at the start") << words << TextRange{0, 0} << true << qsizetype(0);
    QTest::newRow("right") << words << TextRange{4, 0} << false << qsizetype(5);
    QTest::newRow("right at the end") << words << TextRange{13, 0} << false << qsizetype(13);
    QTest::newRow("right of a selection") << words << TextRange{4, 3} << false << qsizetype(8);
    QTest::newRow("right of a selection to the end")
        << words << TextRange{8, 5} << false << qsizetype(8);
    QTest::newRow("left over a character beyond the basic plane")
        << QStringLiteral("a𝒳b") << TextRange{3, 0} << true << qsizetype(1);
    QTest::newRow("right over a character beyond the basic plane")
        << QStringLiteral("a𝒳b") << TextRange{0, 0} << false << qsizetype(1);
    QTest::newRow("left over CR LF")
        << QStringLiteral("ab\r\ncd") << TextRange{4, 0} << true << qsizetype(2);
}

void WritingAidsTest::singleMarginClickMovesTheCaret() {
    QFETCH(QString, text);
    QFETCH(TextRange, selection);
    QFETCH(bool, left);
    QFETCH(qsizetype, caret);
    Editing editing(text);
    QVERIFY(editing.view.isFirstResponder());
    editing.view.setSelectedRange(selection);
    editing.view.singleTapInMarginLocation(10, left);
    QCOMPARE(editing.view.selectedRange(), (TextRange{caret, 0}));
}

void WritingAidsTest::doubleMarginClickMovesByWords_data() {
    QTest::addColumn<TextRange>("selection");
    QTest::addColumn<bool>("left");
    QTest::addColumn<qsizetype>("caret");
    QTest::newRow("left to the word before") << TextRange{8, 0} << true << qsizetype(4);
    QTest::newRow("left at the start") << TextRange{0, 0} << true << qsizetype(0);
    QTest::newRow("left inside a word to its start") << TextRange{10, 0} << true << qsizetype(8);
    QTest::newRow("right to the next word") << TextRange{5, 0} << false << qsizetype(8);
    QTest::newRow("right at the end") << TextRange{13, 0} << false << qsizetype(13);
}

void WritingAidsTest::doubleMarginClickMovesByWords() {
    QFETCH(TextRange, selection);
    QFETCH(bool, left);
    QFETCH(qsizetype, caret);
    Editing editing(QStringLiteral("one two three"));
    editing.view.setSelectedRange(selection);
    editing.view.doubleTapInMarginLocation(10, left);
    QCOMPARE(editing.view.selectedRange(), (TextRange{caret, 0}));
}

void WritingAidsTest::marginClickNeverScrolls() {
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    Editing editing(text);
    editing.view.setContentOffset(QPointF(0, 0));
    // The caret far below the visible part: moving it must not bring it into view.
    editing.view.setScrollEnabled(false);
    editing.view.setSelectedRange({text.size() - 20, 0});
    editing.view.setScrollEnabled(true);
    editing.view.singleTapInMarginLocation(10, false);
    editing.view.doubleTapInMarginLocation(10, true);
    QCOMPARE(editing.view.contentOffset().y(), 0.0);
    QVERIFY(editing.view.isScrollEnabled());
}

void WritingAidsTest::marginClickOutsideEditingBeginsEditingThere() {
    Editing editing(QStringLiteral("first line\nsecond line\nthird line"));
    editing.view.resignFirstResponder();
    QVERIFY(!editing.view.isFirstResponder());
    const QRectF third = editing.view.systemCaretRectForPosition(25);
    editing.view.singleTapInMarginLocation(third.center().y(), true);
    QVERIFY(editing.view.isFirstResponder());
    // The start of the line at that height.
    QCOMPARE(editing.view.selectedRange(), (TextRange{23, 0}));
}

// ---- Edit menu ----

void WritingAidsTest::wordCountTitle_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<TextRange>("selection");
    QTest::addColumn<QString>("title");
    QTest::newRow("selection of 10000") << 20000 << TextRange{0, 10000} << "Words (2,000)";
    QTest::newRow("selection of 10001") << 20000 << TextRange{0, 10001} << "Word Count";
    QTest::newRow("whole text of 10000") << 10000 << TextRange{0, 0} << "Words (2,000)";
    QTest::newRow("whole text of 10001") << 10001 << TextRange{0, 0} << "Word Count";
    QTest::newRow("empty text") << 0 << TextRange{0, 0} << "Words (0)";
}

void WritingAidsTest::wordCountTitle() {
    QFETCH(int, length);
    QFETCH(TextRange, selection);
    QFETCH(QString, title);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Editing editing(QStringLiteral("word ").repeated(length / 5 + 1).left(length));
    editing.view.setSelectedRange(selection);
    QCOMPARE(editing.view.writingAids()->wordCountTitle(), title);
    // Validating the item titles it on the shared edit menu.
    platform::MenuController::shared().setMenuItems(
        {{QStringLiteral("Word Count"), "showWordCount"}});
    QVERIFY(editing.view.canPerformAction("showWordCount"));
    QCOMPARE(platform::MenuController::shared().menuItems().constFirst().title, title);
}

void WritingAidsTest::wordToolsOnlyForOneWord_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextRange>("selection");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("offered");
    QTest::newRow("one word selected") << "one two" << TextRange{0, 3} << true << true;
    QTest::newRow("setting off") << "one two" << TextRange{0, 3} << false << false;
    QTest::newRow("two words selected") << "one two" << TextRange{0, 7} << true << false;
    QTest::newRow("nothing selected, two words") << "one two" << TextRange{0, 0} << true << false;
    QTest::newRow("nothing selected, one word") << "one" << TextRange{1, 0} << true << true;
}

void WritingAidsTest::wordToolsOnlyForOneWord() {
    QFETCH(QString, text);
    QFETCH(TextRange, selection);
    QFETCH(bool, enabled);
    QFETCH(bool, offered);
    Editing editing(text);
    platform::UserDefaults::standard().setBool(shell::EnableSynAntRhysKey, enabled);
    editing.view.setSelectedRange(selection);
    for (const QByteArray action : {"replaceWord", "replaceAntWord", "replaceRhyWord"})
        QCOMPARE(editing.view.canPerformAction(action), offered);
    QVERIFY(!editing.view.canPerformAction("somethingElse"));
    QVERIFY(editing.view.canPerformAction("increaseFontSize"));
}

void WritingAidsTest::editMenuCountsWordsAndAsksTheController() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Editing editing(QStringLiteral("three short words"));
    platform::MenuController::shared().setMenuItems(
        {{QStringLiteral("Word Count"), "showWordCount"},
         {QStringLiteral("Synonyms"), "replaceWord"}});
    std::unique_ptr<QMenu> menu(editing.view.writingAids()->createEditMenu(QPoint(5, 5)));
    QAction *count = nullptr;
    bool synonyms = false;
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("showWordCount"))
            count = action;
        synonyms |= action->objectName() == QLatin1String("replaceWord");
    }
    QVERIFY(count);
    QCOMPARE(count->text(), QStringLiteral("Words (3)"));
    QVERIFY(!synonyms);
    count->trigger();
    QCOMPARE(editing.delegate.calls, QStringList{"showWordCount"});
    QVERIFY(!editing.view.canPerformAction("replaceWord"));
    QCOMPARE(editing.delegate.senders.constFirst(), &editing.view);
}

// ---- Link mode ----

void WritingAidsTest::detectedLinks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("urls");
    QTest::newRow("web address") << "see https://example.org/a?b=1."
                                 << QStringList{"https://example.org/a?b=1"};
    QTest::newRow("www") << "(www.example.org)" << QStringList{"http://www.example.org"};
    QTest::newRow("mail") << "write to ann@example.org!" << QStringList{"mailto:ann@example.org"};
    QTest::newRow("mail inside an address is no mail")
        << "https://user@example.org/x" << QStringList{"https://user@example.org/x"};
    QTest::newRow("no other schemes")
        << "javascript:alert(1) file:///etc/passwd ftp://x" << QStringList{};
    QTest::newRow("plain text") << "nothing to see" << QStringList{};
}

void WritingAidsTest::detectedLinks() {
    QFETCH(QString, text);
    QFETCH(QStringList, urls);
    QStringList found;
    for (const editor::DetectedLink &link : WritingAids::detectLinks(text)) {
        found.append(link.url.toString());
        QVERIFY(link.range.location >= 0 && link.range.end() <= text.size());
    }
    QCOMPARE(found, urls);
}

void WritingAidsTest::linkModeClickBeginsEditingLater() {
    Editing editing(QStringLiteral("plain words here\nsecond line"));
    editing.view.resignFirstResponder();
    editing.view.setDataDetectorTypes(true);
    QVERIFY(!editing.view.isEditable());
    QWidget *viewport = editing.view.textEdit()->viewport();
    const QRectF second = editing.view.systemCaretRectForPosition(20);
    const QPoint point = editing.view.textEdit()->viewport()->mapFrom(
        &editing.view,
        second.center().toPoint() - QPoint(0, int(editing.view.contentOffset().y())));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, point);
    QVERIFY(editing.view.writingAids()->hasPendingBeginEditing());
    QTRY_VERIFY(editing.view.isEditable());
    QVERIFY(editing.view.isFirstResponder());
    QCOMPARE(editing.view.selectedRange().location, 20);
    // Leaving editing makes the links clickable again.
    QWidget other;
    other.show();
    other.setFocus(Qt::OtherFocusReason);
    editing.view.resignFirstResponder();
    QVERIFY(!editing.view.isEditable());
}

void WritingAidsTest::linkModeDoubleClickCancelsBeginEditing() {
    Editing editing(QStringLiteral("plain words here"));
    editing.view.resignFirstResponder();
    editing.view.setDataDetectorTypes(true);
    QWidget *viewport = editing.view.textEdit()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(60, 8));
    QVERIFY(editing.view.writingAids()->hasPendingBeginEditing());
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(60, 8));
    QVERIFY(!editing.view.writingAids()->hasPendingBeginEditing());
    QTest::qWait(WritingAids::BeginEditingDelayMs + 100);
    QVERIFY(!editing.view.isEditable());
}

void WritingAidsTest::linkModeClickOnALinkOpensIt() {
    Editing editing(QStringLiteral("go to https://example.org now"));
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &editing.delegate, "openUrl");
    editing.view.resignFirstResponder();
    editing.view.setDataDetectorTypes(true);
    const QRectF inside = editing.view.systemCaretRectForPosition(12);
    QTest::mouseClick(editing.view.textEdit()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      inside.center().toPoint());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(editing.delegate.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org"))});
    QVERIFY(!editing.view.writingAids()->hasPendingBeginEditing());
    QVERIFY(!editing.view.isEditable());
}

// ---- Key commands ----

void WritingAidsTest::offeredCommandsFollowTheDocumentKind_data() {
    using Kind = shell::WindowHost::DocumentKind;
    QTest::addColumn<int>("kind"); // what the window of the editor shows
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("local") << int(Kind::Local) << QStringList{"Rename", "Sync This Folder"}
                           << QStringList{"Close & Save"};
    QTest::newRow("outside") << int(Kind::Outside) << QStringList{"Close & Save"}
                             << QStringList{"Rename", "Sync This Folder"};
    QTest::newRow("none") << int(Kind::None) << QStringList{}
                          << QStringList{"Rename", "Sync This Folder", "Close & Save"};
}

void WritingAidsTest::offeredCommandsFollowTheDocumentKind() {
    QFETCH(int, kind);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // The host of the editor's window (the application delegate without window scenes).
    shell::ApplicationController host;
    Editing editing;
    host.setDocumentKind(shell::WindowHost::DocumentKind(kind));
    QStringList titles;
    for (const editor::KeyCommand &command : editing.view.keyCommands()->keyCommands())
        titles.append(command.title);
    QCOMPARE(titles.size(), 18 + present.size());
    QCOMPARE(titles.constFirst(), QStringLiteral("Print"));
    for (const QString &title : present)
        QVERIFY2(titles.contains(title), qPrintable(title));
    for (const QString &title : absent)
        QVERIFY2(!titles.contains(title), qPrintable(title));
    // The actions of commands not offered do not fire.
    editing.view.keyCommands()->updateOfferedCommands();
    QCOMPARE(editing.view.keyCommands()->action("goDBVC")->isEnabled(),
             shell::WindowHost::DocumentKind(kind) == shell::WindowHost::DocumentKind::Outside);
}

void WritingAidsTest::keysReachTheirActions_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("call");
    QTest::newRow("Command-P") << QKeySequence(Qt::CTRL | Qt::Key_P) << "print";
    QTest::newRow("Command-Option-2") << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2) << "rename";
    QTest::newRow("Command-F") << QKeySequence(Qt::CTRL | Qt::Key_F) << "keyCommandBeginSearch";
    QTest::newRow("Command-G") << QKeySequence(Qt::CTRL | Qt::Key_G) << "searchNextMatch";
    QTest::newRow("Command-Shift-G")
        << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G) << "searchPreviousMatch";
    QTest::newRow("Command-Control-F")
        << QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F) << "exitSearch";
    QTest::newRow("Command-Option-5")
        << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_5) << "showWordCount";
    QTest::newRow("Command-Option-1")
        << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1) << "syncDirectory";
    QTest::newRow("Command-S, local") << QKeySequence(Qt::CTRL | Qt::Key_S) << "";
}

void WritingAidsTest::keysReachTheirActions() {
    QFETCH(QKeySequence, keys);
    QFETCH(QString, call);
    shell::ApplicationController host;
    Editing editing(QStringLiteral("text"));
    host.setDocumentKind(shell::WindowHost::DocumentKind::Local);
    QTRY_VERIFY(editing.view.textEdit()->hasFocus());
    editing.view.keyCommands()->updateOfferedCommands();
    QTest::keySequence(editing.view.textEdit(), keys);
    QCOMPARE(editing.delegate.calls, call.isEmpty() ? QStringList() : QStringList{call});
    // The text is left alone.
    QCOMPARE(editing.view.text(), QStringLiteral("text"));
}

void WritingAidsTest::storedSettingsStepWithinBounds_data() {
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("times");
    QTest::addColumn<double>("end");
    QTest::newRow("line height down from 5.1")
        << QByteArray("decreaseLineHeight") << shell::LineHeightMultipleDefaultsKey << 5.1 << 6
        << double(float(5.1) - 4);
    QTest::newRow("line height down from 10.3: a tenth step passes 1.3")
        << QByteArray("decreaseLineHeight") << shell::LineHeightMultipleDefaultsKey << 10.3 << 10
        << double(float(float(10.3) - 9) - 1);
    QTest::newRow("line height up stops at 50")
        << QByteArray("increaseLineHeight") << shell::LineHeightMultipleDefaultsKey << 48.0 << 5
        << 50.0;
    QTest::newRow("margin down from 10 stops at 4")
        << QByteArray("decreaseSpaceMargin") << shell::SpaceMarginMultipleDefaultsKey << 10.0 << 6
        << 4.0;
    QTest::newRow("margin up from 50 stops at 200")
        << QByteArray("increaseSpaceMargin") << shell::SpaceMarginMultipleDefaultsKey << 50.0 << 100
        << 200.0;
    QTest::newRow("font up stops at 40")
        << QByteArray("increaseFontSize") << shell::FontSizeDefaultsKey << 38.0 << 4 << 40.0;
    QTest::newRow("font down stops at 8")
        << QByteArray("decreaseFontSize") << shell::FontSizeDefaultsKey << 10.0 << 4 << 8.0;
}

void WritingAidsTest::storedSettingsStepWithinBounds() {
    QFETCH(QByteArray, action);
    QFETCH(QString, key);
    QFETCH(double, start);
    QFETCH(int, times);
    QFETCH(double, end);
    Editing editing(QStringLiteral("text"));
    platform::UserDefaults::standard().setDouble(key, start);
    for (int i = 0; i < times; ++i)
        editing.view.keyCommands()->perform(action);
    QCOMPARE(float(stored(key)), float(end));
    // Line and margin changes end editing and begin it anew.
    QVERIFY(editing.view.isFirstResponder());
}

void WritingAidsTest::fontSizeCommandsApplyTheFont() {
    Editing editing(QStringLiteral("text"));
    platform::UserDefaults::standard().setDouble(shell::FontSizeDefaultsKey, 40);
    editing.view.keyCommands()->perform("increaseFontSize");
    QCOMPARE(stored(shell::FontSizeDefaultsKey), 40.0);
    QCOMPARE(editing.view.font().pointSizeF(), 40.0);
    QCOMPARE(editor::rootSettings().font().pointSizeF(), 40.0);
    editing.view.keyCommands()->perform("decreaseFontSize");
    QCOMPARE(editing.view.font().pointSizeF(), 39.0);

    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const bool typewriter = defaults.boolForKey(shell::EnableTypewriterMode);
    editing.view.keyCommands()->perform("toggleTypewriter");
    QCOMPARE(defaults.boolForKey(shell::EnableTypewriterMode), !typewriter);
}

QTEST_MAIN(WritingAidsTest)
#include "tst_writingaids.moc"
