#include "platform/ui/text/KeptCharacters.h"
#include "platform/ui/text/TextView.h"

#include "HeapWatch.h"
#include "TestSandbox.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMap>
#include <QMenu>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>

using platform::KeptCharacters;
using platform::TextRange;
using platform::TextView;

namespace {

struct RecordingDelegate : platform::TextViewDelegate {
    int changes = 0;
    int endings = 0;
    void textViewDidChange(TextView *) override { ++changes; }
    void textViewDidEndEditing(TextView *) override { ++endings; }
};

} // namespace

class TestTextView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textComesBackUnchanged_data();
    void textComesBackUnchanged();
    void rangesCountTextUnits_data();
    void rangesCountTextUnits();
    void newLinesTakeTheCommonBreak();
    void onlyUserEditsAreReported();
    void replaceRangeIsUndoableTyping();
    void theMenusUndoStepsTheUsersEdits();
    void typingRunsEndWhereDesktopEditorsEndThem_data();
    void typingRunsEndWhereDesktopEditorsEndThem();
    void changesFromElsewhereAreNeverUndone_data();
    void changesFromElsewhereAreNeverUndone();
    void scrollOffsetsArePixels();
    void disabledScrollingIgnoresRequests();
    void spaceFollowsEveryLine();
    void returnOnAnEmptyLineStartsANewOne_data();
    void returnOnAnEmptyLineStartsANewOne();
    void aLongTextInAShownViewIsLaidOutFromTheTop();
    void aTextTallerThanTheLayoutsPageIsLaidOutToItsEnd();
    void keptCharactersFollowEveryEdit_data();
    void keptCharactersFollowEveryEdit();
    void theHistoryOfALongTextKeepsItOutOfMemory();

private:
    // Whatever a view keeps out of memory goes to this home's temporary folder.
    TestSandbox m_sandbox;
};

void TestTextView::textComesBackUnchanged_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("lf") << QStringLiteral("one\ntwo\n");
    QTest::newRow("crlf") << QStringLiteral("one\r\ntwo\r\n\r\nthree");
    QTest::newRow("lone cr") << QStringLiteral("one\rtwo\r");
    QTest::newRow("mixed") << QStringLiteral("a\r\nb\nc\rd\r\n\n\re");
    QTest::newRow("no-break space") << QStringLiteral("a\u00A0b \u00A0\u00A0c");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b\u2028\u2028c");
    QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b\nc");
    QTest::newRow("frame marks") << QStringLiteral("a\uFDD0b\uFDD1c");
    QTest::newRow("tab and surrogates") << QStringLiteral("\tx \U0001F600 y\n");
    QTest::newRow("only breaks") << QStringLiteral("\r\n\r\n\n");
}

void TestTextView::textComesBackUnchanged() {
    QFETCH(QString, text);
    TextView view;
    view.resize(300, 200);
    view.setText(text);
    QCOMPARE(view.text(), text);
    QCOMPARE(view.textLength(), text.size());
    QVERIFY(view.textEquals(text));
    // A text of the same length that differs anywhere, in a line or in a break, is another.
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString other = text;
        other[i] = text[i] == u'#' ? u'x' : u'#';
        QVERIFY2(!view.textEquals(other), qPrintable(QString::number(i)));
    }
    // A change of appearance re-formats every line and keeps the text.
    view.setLineSpacing(7);
    view.setTextAlignment(Qt::AlignRight);
    QCOMPARE(view.text(), text);
}

void TestTextView::rangesCountTextUnits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("before");
    QTest::newRow("crlf") << QStringLiteral("ab\r\ncd\r\nef") << QStringLiteral("ab\r\ncd\r\ne");
    QTest::newRow("mixed") << QStringLiteral("a\nb\r\nc\rd") << QStringLiteral("a\nb\r\nc\r");
    QTest::newRow("lf") << QStringLiteral("a\nbb\nc") << QStringLiteral("a\nbb\n");
}

void TestTextView::rangesCountTextUnits() {
    QFETCH(QString, text);
    QFETCH(QString, before);
    TextView view;
    view.setText(text);
    // The caret before the last character, chosen in text units, reads back the same.
    view.setSelectedRange({before.size(), 1});
    QCOMPARE(view.selectedRange(), (TextRange{before.size(), 1}));
    QCOMPARE(view.textEdit()->textCursor().selectedText(), text.mid(before.size(), 1));
    // Every offset maps to the document and back, except the LF inside a CR LF, which maps to
    // the end of its line.
    for (qsizetype offset = 0; offset <= text.size(); ++offset) {
        const qsizetype back = view.textOffset(view.documentPosition(offset));
        const bool insideCrLf = offset > 0 && text[offset - 1] == u'\r' && offset < text.size() &&
                                text[offset] == u'\n';
        QCOMPARE(back, insideCrLf ? offset - 1 : offset);
    }
}

void TestTextView::newLinesTakeTheCommonBreak() {
    TextView view;
    view.setText(QStringLiteral("one\r\ntwo\r\nthree\nfour"));
    view.setSelectedRange({3, 0});
    view.replaceRange(view.selectedRange(), QStringLiteral("\n"));
    QCOMPARE(view.text(), QStringLiteral("one\r\n\r\ntwo\r\nthree\nfour"));
}

void TestTextView::onlyUserEditsAreReported() {
    TextView view;
    RecordingDelegate delegate;
    view.setDelegate(&delegate);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setText(QStringLiteral("code"));
    view.setSelectedRange({0, 2});
    QCOMPARE(delegate.changes, 0);
    view.becomeFirstResponder();
    QTest::keyClicks(view.textEdit(), QStringLiteral("xy"));
    QCOMPARE(delegate.changes, 2);
    QCOMPARE(view.text(), QStringLiteral("xyde"));
    view.undo();
    QVERIFY(delegate.changes >= 3);
    view.resignFirstResponder();
    QCOMPARE(delegate.endings, 1);
}

void TestTextView::replaceRangeIsUndoableTyping() {
    TextView view;
    RecordingDelegate delegate;
    view.setDelegate(&delegate);
    view.setText(QStringLiteral("a\r\nword\r\nb"));
    view.replaceRange({3, 4}, QStringLiteral("term"));
    QCOMPARE(delegate.changes, 1);
    QCOMPARE(view.text(), QStringLiteral("a\r\nterm\r\nb"));
    QCOMPARE(view.selectedRange(), (TextRange{7, 0}));
    view.undo();
    QCOMPARE(view.text(), QStringLiteral("a\r\nword\r\nb"));
    // Text set by code cannot be undone.
    view.setText(QStringLiteral("new"));
    QVERIFY(!view.canUndo());
}

// The text's own menu undoes and redoes what the user did, whatever the view's spacing did
// between the steps.
void TestTextView::theMenusUndoStepsTheUsersEdits() {
    TextView view;
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setText(QStringLiteral("one"));
    view.replaceRange({3, 0}, QStringLiteral(" two"));
    view.setLineSpacing(6);
    view.replaceRange({7, 0}, QStringLiteral(" three"));
    view.setLineSpacing(9);
    const auto chooseFromTheMenu = [&view](const QString &name) {
        QWidget *surface = view.textEdit()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                surface->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(surface, &event);
        QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions())
            if (action->objectName() == name)
                chosen = action;
        QVERIFY(chosen && chosen->isEnabled());
        chosen->trigger();
        menu->close();
    };
    chooseFromTheMenu(QStringLiteral("edit-undo"));
    QCOMPARE(view.text(), QStringLiteral("one two"));
    chooseFromTheMenu(QStringLiteral("edit-undo"));
    QCOMPARE(view.text(), QStringLiteral("one"));
    chooseFromTheMenu(QStringLiteral("edit-redo"));
    QCOMPARE(view.text(), QStringLiteral("one two"));
    for (QTextBlock block = view.document()->firstBlock(); block.isValid(); block = block.next())
        QCOMPARE(block.blockFormat().lineHeight(), 9.0);
}

// What the user does, a step at a time: "type:Text" types Text a key at a time, every capital
// with the Shift key pressed and let go around it; "key:Name" presses one key (Left, Right,
// Backspace, CapsLock, AltGr).
static void perform(TextView &view, const QStringList &actions) {
    QWidget *surface = view.textEdit();
    const QMap<QString, Qt::Key> keys{{QStringLiteral("Left"), Qt::Key_Left},
                                      {QStringLiteral("Right"), Qt::Key_Right},
                                      {QStringLiteral("Backspace"), Qt::Key_Backspace},
                                      {QStringLiteral("CapsLock"), Qt::Key_CapsLock},
                                      {QStringLiteral("AltGr"), Qt::Key_AltGr}};
    for (const QString &action : actions) {
        if (action.startsWith(QLatin1String("key:"))) {
            // Sent as the platform sends them: modifier keys carry no text.
            const Qt::Key key = keys.value(action.mid(4));
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(surface, &press);
            QApplication::sendEvent(surface, &release);
            continue;
        }
        for (const QChar c : action.mid(5)) {
            if (c.isUpper()) {
                QTest::keyPress(surface, Qt::Key_Shift);
                QTest::keyClick(surface, c.toLatin1(), Qt::ShiftModifier);
                QTest::keyRelease(surface, Qt::Key_Shift);
            } else {
                QTest::keyClicks(surface, QString(c));
            }
        }
    }
}

void TestTextView::typingRunsEndWhereDesktopEditorsEndThem_data() {
    QTest::addColumn<QStringList>("actions");
    // The text after each undo, from the last step back to the empty text.
    QTest::addColumn<QStringList>("undone");
    QTest::newRow("Shift presses")
        << QStringList{QStringLiteral("type:Hello World Again")} << QStringList{QString()};
    QTest::newRow("Caps Lock and AltGr")
        << QStringList{QStringLiteral("type:one "), QStringLiteral("key:CapsLock"),
                       QStringLiteral("type:two "), QStringLiteral("key:AltGr"),
                       QStringLiteral("type:three")}
        << QStringList{QString()};
    QTest::newRow("a caret move") << QStringList{QStringLiteral("type:Hello"),
                                                 QStringLiteral("key:Left"),
                                                 QStringLiteral("key:Right"),
                                                 QStringLiteral("type: World")}
                                  << QStringList{QStringLiteral("Hello"), QString()};
    QTest::newRow("erasing after typing")
        << QStringList{QStringLiteral("type:Hello"), QStringLiteral("key:Backspace"),
                       QStringLiteral("key:Backspace"), QStringLiteral("type:p!")}
        << QStringList{QStringLiteral("Hel"), QStringLiteral("Hello"), QString()};
}

// Modifier keys alone never end a run of typing; a caret move and erasing after typing do.
void TestTextView::typingRunsEndWhereDesktopEditorsEndThem() {
    QFETCH(QStringList, actions);
    QFETCH(QStringList, undone);
    TextView view;
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.becomeFirstResponder();
    perform(view, actions);
    const QString typed = view.text();
    for (const QString &expected : undone) {
        QVERIFY(view.canUndo());
        view.undo();
        QCOMPARE(view.text(), expected);
    }
    QVERIFY(!view.canUndo());
    for (qsizetype i = 0; i < undone.size(); ++i)
        view.redo();
    QCOMPARE(view.text(), typed);
}

void TestTextView::changesFromElsewhereAreNeverUndone_data() {
    QTest::addColumn<QString>("text");
    // The user's steps: each replaces a range as typing does.
    QTest::addColumn<QList<TextRange>>("ranges");
    QTest::addColumn<QStringList>("typed");
    // Steps undone before the change comes.
    QTest::addColumn<int>("undoneBefore");
    QTest::addColumn<QList<platform::TextReplacement>>("elsewhere");
    // The texts the user's undos give, in turn, then the text redo comes back to.
    QTest::addColumn<QStringList>("undone");
    QTest::addColumn<QString>("redone");

    QTest::newRow("after the user's steps")
        << QStringLiteral("one two three") << QList<TextRange>{{0, 0}, {13, 5}}
        << QStringList{QStringLiteral("zero "), QStringLiteral("3")} << 0
        << QList<platform::TextReplacement>{{{14, 0}, QStringLiteral(" four")}}
        << QStringList{QStringLiteral("zero one two three four"),
                       QStringLiteral("one two three four")}
        << QStringLiteral("zero one two 3 four");
    QTest::newRow("before and between them")
        << QStringLiteral("one two three") << QList<TextRange>{{3, 0}, {17, 0}}
        << QStringList{QStringLiteral(" and"), QStringLiteral("!")} << 0
        << QList<platform::TextReplacement>{{{0, 3}, QStringLiteral("ONE")},
                                            {{8, 3}, QStringLiteral("2")},
                                            {{18, 0}, QStringLiteral(" yes")}}
        << QStringList{QStringLiteral("ONE and 2 three yes"), QStringLiteral("ONE 2 three yes")}
        << QStringLiteral("ONE and 2 three! yes");
    QTest::newRow("over the last step")
        << QStringLiteral("one two three") << QList<TextRange>{{0, 0}, {13, 5}}
        << QStringList{QStringLiteral("zero "), QStringLiteral("3")} << 0
        << QList<platform::TextReplacement>{{{13, 1}, QStringLiteral("three")}} << QStringList{}
        << QStringLiteral("zero one two three");
    QTest::newRow("over an earlier step")
        << QStringLiteral("one two three") << QList<TextRange>{{0, 0}, {18, 0}}
        << QStringList{QStringLiteral("zero "), QStringLiteral(" four")} << 0
        << QList<platform::TextReplacement>{{{0, 4}, QStringLiteral("0")}}
        << QStringList{QStringLiteral("0 one two three")} << QStringLiteral("0 one two three four");
    QTest::newRow("over a step to redo")
        << QStringLiteral("one two three") << QList<TextRange>{{4, 3}}
        << QStringList{QStringLiteral("2")} << 1
        << QList<platform::TextReplacement>{{{4, 3}, QStringLiteral("TWO")}} << QStringList{}
        << QStringLiteral("one TWO three");
    QTest::newRow("beside a step to redo")
        << QStringLiteral("one two three") << QList<TextRange>{{4, 3}}
        << QStringList{QStringLiteral("2")} << 1
        << QList<platform::TextReplacement>{{{13, 0}, QStringLiteral(", four")}} << QStringList{}
        << QStringLiteral("one 2 three, four");
}

// A change made elsewhere (a merge from disk, another window) is never undone, nor redone: the
// user's own steps are carried across it, and the history stops at a step it overlaps.
void TestTextView::changesFromElsewhereAreNeverUndone() {
    QFETCH(QString, text);
    QFETCH(QList<TextRange>, ranges);
    QFETCH(QStringList, typed);
    QFETCH(int, undoneBefore);
    QFETCH(QList<platform::TextReplacement>, elsewhere);
    QFETCH(QStringList, undone);
    QFETCH(QString, redone);
    TextView view;
    RecordingDelegate delegate;
    view.setDelegate(&delegate);
    view.setText(text);
    for (qsizetype i = 0; i < ranges.size(); ++i)
        view.replaceRange(ranges.at(i), typed.at(i));
    for (int i = 0; i < undoneBefore; ++i)
        view.undo();
    const int changes = delegate.changes;
    QString changed = view.text();
    for (auto it = elsewhere.crbegin(); it != elsewhere.crend(); ++it)
        changed.replace(it->range.location, it->range.length, it->text);
    view.changeText(elsewhere, changed);
    QCOMPARE(view.text(), changed);
    QCOMPARE(delegate.changes, changes);
    for (const QString &expected : undone) {
        QVERIFY(view.canUndo());
        view.undo();
        QCOMPARE(view.text(), expected);
    }
    QVERIFY(!view.canUndo());
    while (view.canRedo())
        view.redo();
    QCOMPARE(view.text(), redone);
}

void TestTextView::scrollOffsetsArePixels() {
    TextView view;
    view.resize(300, 200);
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("line %1").arg(i);
    view.setText(lines.join(u'\n'));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.contentHeight() > 2000);
    view.setContentOffset(QPointF(0, 1237));
    QCOMPARE(view.contentOffset(), QPointF(0, 1237));
    QCOMPARE(view.visibleContentRect().top(), 1237.0);
    // A caret placed by code scrolls into view through the model.
    view.setSelectedRange({0, 0});
    QVERIFY(view.contentOffset().y() < 1237);
    // Offsets above the top are kept (insets need them).
    view.setContentOffset(QPointF(0, -40));
    QCOMPARE(view.contentOffset().y(), -40.0);
    QCOMPARE(view.textEdit()->geometry().top(), 40);
}

void TestTextView::disabledScrollingIgnoresRequests() {
    TextView view;
    view.resize(300, 200);
    view.setText(QString(2000, u'x').replace(u'x', QStringLiteral("x\n")));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setContentOffset(QPointF(0, 300));
    view.setScrollEnabled(false);
    view.setContentOffset(QPointF(0, 900), true);
    view.scrollRangeToVisible({3000, 0});
    view.setSelectedRange({3900, 0});
    QCOMPARE(view.contentOffset().y(), 300.0);
    view.setScrollEnabled(true);
    view.scrollRangeToVisible({3900, 0});
    QVERIFY(view.contentOffset().y() > 300);
}

void TestTextView::spaceFollowsEveryLine() {
    TextView view;
    view.resize(120, 400);
    QFont font = view.font();
    font.setPixelSize(14);
    view.setFont(font);
    view.setLineSpacing(9);
    // One paragraph that wraps, then a second one.
    view.setText(QStringLiteral("aaaa bbbb cccc dddd eeee ffff gggg\nsecond"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QTextBlock first = view.document()->firstBlock();
    QTextLayout *layout = first.layout();
    QVERIFY(layout->lineCount() >= 2);
    const double step = layout->lineAt(1).y() - layout->lineAt(0).y();
    QCOMPARE(step, layout->lineAt(0).height() + 9);
    const QRectF second = view.document()->documentLayout()->blockBoundingRect(first.next());
    const QRectF firstRect = view.document()->documentLayout()->blockBoundingRect(first);
    QCOMPARE(second.top() - firstRect.top(),
             layout->lineCount() * (layout->lineAt(0).height() + 9));
}

void TestTextView::returnOnAnEmptyLineStartsANewOne_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the empty last line")
        << QStringLiteral("one\n") << 4 << QStringLiteral("one\n\n");
    QTest::newRow("an empty line between two")
        << QStringLiteral("one\n\ntwo") << 4 << QStringLiteral("one\n\n\ntwo");
    QTest::newRow("the end of a line") << QStringLiteral("one") << 3 << QStringLiteral("one\n");
}

// Every line carries the view's line spacing; Return on an empty one still adds a line, and
// each line keeps its spacing.
void TestTextView::returnOnAnEmptyLineStartsANewOne() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, expected);
    TextView view;
    RecordingDelegate delegate;
    view.setDelegate(&delegate);
    view.resize(300, 200);
    view.setLineSpacing(9);
    view.setText(text);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.becomeFirstResponder();
    view.setSelectedRange({caret, 0});
    QTest::keyClick(view.textEdit(), Qt::Key_Return);
    QCOMPARE(view.text(), expected);
    QCOMPARE(view.selectedRange(), (TextRange{caret + 1, 0}));
    QCOMPARE(delegate.changes, 1);
    for (QTextBlock block = view.document()->firstBlock(); block.isValid(); block = block.next())
        QCOMPARE(block.blockFormat().lineHeight(), 9.0);
    view.undo();
    QCOMPARE(view.text(), text);
}

// A shown view given a long text lays out what is in sight and leaves the rest for later, as a
// text edit does, so the window answers at once; the text still carries the view's appearance.
// Laid out whole before the window could answer again, 10 MB froze it for minutes.
void TestTextView::aLongTextInAShownViewIsLaidOutFromTheTop() {
    TextView view;
    view.resize(400, 300);
    view.setLineSpacing(9);
    view.setTextContainerInset(QMarginsF(20, 30, 20, 30));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QString text;
    for (int paragraph = 0; paragraph < 20000; ++paragraph)
        text += QStringLiteral("All work and no play makes a dull writer, paragraph %1.\n")
                    .arg(paragraph);

    view.setText(text);
    QTextDocument *document = view.document();
    QCOMPARE(view.text(), text);
    QVERIFY(document->firstBlock().layout()->lineCount() > 0);
    QCOMPARE(document->lastBlock().previous().layout()->lineCount(), 0);
    QCOMPARE(document->rootFrame()->frameFormat().topMargin(), 30.0);
    QCOMPARE(document->rootFrame()->frameFormat().leftMargin(), 20.0);
    const QTextBlockFormat last = document->lastBlock().previous().blockFormat();
    QCOMPARE(last.lineHeightType(), document->firstBlock().blockFormat().lineHeightType());
    QCOMPARE(last.lineHeight(), document->firstBlock().blockFormat().lineHeight());
    QVERIFY(last.lineHeightType() != QTextBlockFormat::SingleHeight);
}

// The text edit's layout takes a document without a page height as one page 8,388,607 pixels tall
// and, laying out a text taller than that in the background, looped for ever on the line that
// crossed it. 10 MB of text in the editor's face and spacing is about 13 million pixels tall; here
// short paragraphs with wide spacing reach that height with little text.
void TestTextView::aTextTallerThanTheLayoutsPageIsLaidOutToItsEnd() {
    TextView view;
    view.resize(400, 300);
    view.setLineSpacing(200);
    view.setTextContainerInset(QMarginsF(20, 30, 20, 30));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int paragraphs = 60000;
    QString text;
    for (int paragraph = 0; paragraph < paragraphs; ++paragraph)
        text += QStringLiteral("x\n");

    view.setText(text);
    QTextDocument *document = view.document();
    const auto laidOut = [](const QTextBlock &block) { return block.layout()->lineCount() > 0; };
    QTRY_VERIFY_WITH_TIMEOUT(laidOut(document->lastBlock()), 60000);
    // Every paragraph one line at the same pitch, down to the last: no gap where a page would end.
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const double top = layout->blockBoundingRect(document->firstBlock()).top();
    const double pitch = layout->blockBoundingRect(document->firstBlock().next()).top() - top;
    const double lastTop = layout->blockBoundingRect(document->lastBlock()).top();
    QVERIFY2(lastTop > 8388607, qPrintable(QString::number(lastTop)));
    QCOMPARE(lastTop, top + paragraphs * pitch);
}

namespace {

// Paragraphs of Latin and wider characters, about length units in all.
QString paragraphsOfLength(qsizetype length) {
    QString text;
    for (int paragraph = 0; text.size() < length; ++paragraph)
        text += QStringLiteral("Paragraph %1 of caf\u00e9s and \u6587\u5b57 \U0001F600.\n")
                    .arg(paragraph);
    return text;
}

} // namespace

void TestTextView::keptCharactersFollowEveryEdit_data() {
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<bool>("scratchFolderUsable");
    QTest::addColumn<bool>("outOfMemory");
    QTest::newRow("short, in memory") << qsizetype(2000) << true << false;
    QTest::newRow("long, in a scratch file") << 2 * KeptCharacters::LongLength << true << true;
    QTest::newRow("long, no scratch file can be made")
        << 2 * KeptCharacters::LongLength << false << false;
}

// Edits of every kind at random places, some long enough to be kept anew from the document,
// against a plain copy of the characters.
void TestTextView::keptCharactersFollowEveryEdit() {
    QFETCH(qsizetype, length);
    QFETCH(bool, scratchFolderUsable);
    QFETCH(bool, outOfMemory);
    TestSandbox sandbox;
    if (!scratchFolderUsable)
        sandbox.writeFile(QStringLiteral("tmp"), QByteArray("a file where the folder goes"));
    QTextDocument document(paragraphsOfLength(length));
    KeptCharacters kept;
    kept.fill(&document);
    QCOMPARE(kept.keptOutOfMemory(), outOfMemory);
    QString expected;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        expected += block.text() + QChar(QChar::ParagraphSeparator);
    QCOMPARE(kept.size(), expected.size());

    QRandomGenerator random(7);
    for (int edit = 0; edit < 200; ++edit) {
        const qsizetype position = random.bounded(expected.size() + 1);
        const qsizetype removed =
            random.bounded(std::min<qsizetype>(40, expected.size() - position) + 1);
        const int kind = random.bounded(10);
        // As the document reports it: a paragraph separator for each break.
        const QString added =
            kind == 0   ? QString()
            : kind == 1 ? paragraphsOfLength(KeptCharacters::LongLength / 4)
                              .replace(QLatin1Char('\n'), QChar(QChar::ParagraphSeparator))
                        : QStringLiteral("\u00e9x%1").arg(edit);
        kept.replace(position, removed, added);
        expected.replace(position, removed, added);
        if (kept.wantsFill()) {
            document.setPlainText(expected.chopped(1));
            kept.fill(&document);
        }
        QCOMPARE(kept.size(), expected.size());
        const qsizetype from = random.bounded(expected.size() + 1);
        const qsizetype count = random.bounded(expected.size() - from + 1);
        QCOMPARE(kept.mid(from, count), std::optional<QString>(expected.mid(from, count)));
    }
    QCOMPARE(kept.mid(0, kept.size()), std::optional<QString>(expected));
}

// The undo history of a long text costs next to nothing of its own, and still takes every edit
// back to the text as it was given.
void TestTextView::theHistoryOfALongTextKeepsItOutOfMemory() {
    const QString given = paragraphsOfLength(4 * TextView::LongText);
    TextView view;
    view.setText(given);
    const qint64 before = HeapWatch::allocatedBytes();
    // The first change makes the history's copy of the text.
    view.replaceRange({given.size() / 2, 0}, QStringLiteral("middle "));
    const qint64 growth = HeapWatch::allocatedBytes() - before;
    const qint64 textBytes = given.size() * qint64(sizeof(QChar));
    QVERIFY2(growth < textBytes / 16, qPrintable(QStringLiteral("%1 bytes").arg(growth)));

    // Edits here and there, across what earlier ones put in, each its own step.
    view.replaceRange({0, 0}, QStringLiteral("Start. "));
    view.replaceRange({view.textLength(), 0}, QStringLiteral(" End."));
    view.replaceRange({given.size() / 2, 30}, QString());
    view.replaceRange({3, given.size() / 4}, QStringLiteral("\u00e9\n"));
    const QString edited = view.text();
    int steps = 0;
    while (view.canUndo()) {
        view.undo();
        ++steps;
    }
    QCOMPARE(steps, 5);
    QCOMPARE(view.text(), given);
    while (view.canRedo())
        view.redo();
    QCOMPARE(view.text(), edited);
}

QTEST_MAIN(TestTextView)
#include "tst_textview.moc"
