#include "ScreenPixels.h"
#include "TestSandbox.h"

#include "editor/EditorSettings.h"
#include "editor/FileView.h"
#include "editor/ParagraphNumberLayoutManager.h"
#include "platform/UserDefaults.h"
#include "shell/ApplicationViewController.h"
#include "shell/ShellKeys.h"
#include "shell/drawing/CurrentAppearance.h"
#include "shell/support/StringAdditions.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>

using editor::FileView;
using editor::ParagraphNumberLayoutManager;

namespace {

void setDefault(const QString &key, const QVariant &value) {
    platform::UserDefaults::standard().setObject(key, value);
}

const QStringList ChangedKeys = {shell::BlockCursorEnabled, shell::LineHeightMultipleDefaultsKey,
                                 shell::EnableParagraphNumberKey, shell::EnableLinedPaperKey,
                                 shell::TextRightToLeftDefaultsKey};

// The settings start from their registered values for every test.
struct Settings {
    Settings() { reset(); }
    ~Settings() { reset(); }
    static void reset() {
        for (const QString &key : ChangedKeys)
            platform::UserDefaults::standard().removeObject(key);
        CurrentAppearance::setAppearance(CurrentAppearance::Appearance::Light);
        editor::rootSettings().clearDefaultsCaches(false);
    }
};

QString numberedText() {
    return QStringLiteral("First paragraph that is long enough to wrap over several lines of "
                          "the narrow view we give it here.\n\nAfter an empty line\r\nCR LF "
                          "line\rCR line\u2028same paragraph after a line separator\nlast");
}

} // namespace

class FileViewTest : public QObject {
    Q_OBJECT

    // One home for the whole run: the standard defaults are made once.
    TestSandbox m_sandbox;

private Q_SLOTS:
    void blockCaretSize_data();
    void blockCaretSize();
    void caretFollowsItsSetting();
    void textStartsRightOfTheGutter();
    void linedPaperRows_data();
    void linedPaperRows();
    void linedPaperLiesBetweenTextLines_data();
    void linedPaperLiesBetweenTextLines();
    void paragraphNumbers();
    void longNumbersFitLeftOfTheText_data();
    void longNumbersFitLeftOfTheText();
    void bandFollowsTheSelectedParagraph();
    void rightToLeftAlignsRight();
    void readingTimeFollowsEdits();
    void screenshots_data();
    void screenshots();
};

void FileViewTest::blockCaretSize_data() {
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<bool>("phone");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("phone, 18") << 18.0 << true << QSizeF(5.625, 32.4);
    QTest::newRow("pad, 20") << 20.0 << false << QSizeF(6.25, 38);
}

void FileViewTest::blockCaretSize() {
    QFETCH(double, pointSize);
    QFETCH(bool, phone);
    QFETCH(QSizeF, size);
    const QSizeF caret = FileView::blockCaretSize(pointSize, phone);
    QVERIFY(qFuzzyCompare(caret.width(), size.width()));
    QVERIFY(qFuzzyCompare(caret.height(), size.height()));
}

void FileViewTest::caretFollowsItsSetting() {
    Settings settings;
    FileView view;
    view.resize(400, 300);
    view.setText(QStringLiteral("caret\nhere"));
    const QRectF system = view.systemCaretRectForPosition(7);
    setDefault(shell::BlockCursorEnabled, true);
    const QRectF block = view.caretRectForPosition(7);
    QCOMPARE(block.topLeft(), system.topLeft());
    const double pointSize = editor::rootSettings().font().pointSizeF();
    QVERIFY(qFuzzyCompare(block.width(), pointSize / 3.2));
    QVERIFY(qFuzzyCompare(block.height(), pointSize * 1.9));
    setDefault(shell::BlockCursorEnabled, false);
    QCOMPARE(view.caretRectForPosition(7), system);
}

void FileViewTest::textStartsRightOfTheGutter() {
    Settings settings;
    FileView view;
    QCOMPARE(view.textContainerInset(), QMarginsF(27, 0, 0, 0));
    view.resize(400, 300);
    view.setText(QStringLiteral("x"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.systemCaretRectForPosition(0).left(), 27.0);
    QCOMPARE(view.lineNumberLayoutManager()->gutterWidth(), 20.0);
}

void FileViewTest::linedPaperRows_data() {
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QList<double>>("rows");
    // At the top the first line is row 1, in the middle of the gap under the first text line.
    QTest::newRow("top") << 0.0 << 100.0 << 30.0 << 10.0 << 1.0 << QList<double>{25, 55, 85, 115};
    QTest::newRow("scrolled") << 95.0 << 40.0 << 30.0 << 10.0 << 1.0 << QList<double>{85, 115, 145};
    QTest::newRow("pixel rounding at 2x")
        << 0.0 << 30.0 << 10.3 << 5.0 << 2.0 << QList<double>{8, 18, 28.5};
}

void FileViewTest::linedPaperRows() {
    QFETCH(double, offset);
    QFETCH(double, height);
    QFETCH(double, step);
    QFETCH(double, spacing);
    QFETCH(double, scale);
    QFETCH(QList<double>, rows);
    QCOMPARE(FileView::linedPaperRows(offset, height, step, 0, spacing, scale), rows);
}

void FileViewTest::linedPaperLiesBetweenTextLines_data() {
    QTest::addColumn<double>("spacing");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("firstChecked");
    QTest::newRow("the first lines") << 12.0 << 4 << 0;
    // A spacing that is no whole number of 64ths of a pixel, far down a long text: rules a
    // fraction of a 64th too far apart had drifted onto the text.
    QTest::newRow("twenty thousand lines down") << 10.3 << 20004 << 20000;
}

void FileViewTest::linedPaperLiesBetweenTextLines() {
    QFETCH(double, spacing);
    QFETCH(int, lines);
    QFETCH(int, firstChecked);
    Settings settings;
    setDefault(shell::LineHeightMultipleDefaultsKey, spacing);
    FileView view;
    view.resize(400, 300);
    view.setText(QStringList(lines, QStringLiteral("line")).join(u'\n'));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const double stored = FileView::storedLineSpacing();
    const double step = FileView::linePitch(FileView::lineHeight(view.font()), stored);
    QAbstractTextDocumentLayout *layout = view.document()->documentLayout();
    QTextBlock block = view.document()->findBlockByNumber(firstChecked);
    const double top = layout->blockBoundingRect(block).top();
    const QList<double> rows = FileView::linedPaperRows(top, 300, step, 0, stored, 1);
    for (int i = 0; i < 3; ++i, block = block.next()) {
        const QTextLine line = block.layout()->lineAt(0);
        const double lineBottom = layout->blockBoundingRect(block).top() + line.y() + line.height();
        // Each rule lies in the gap below its line, within a pixel of the middle.
        const auto below = std::find_if(rows.begin(), rows.end(),
                                        [&](double row) { return row > lineBottom - 1; });
        QVERIFY(below != rows.end());
        QVERIFY2(qAbs(*below - (lineBottom + stored / 2)) <= 1,
                 qPrintable(QStringLiteral("line %1: rule at %2, line bottom %3")
                                .arg(firstChecked + i)
                                .arg(*below)
                                .arg(lineBottom)));
    }
}

void FileViewTest::paragraphNumbers() {
    Settings settings;
    FileView view;
    view.resize(260, 2000);
    view.setText(numberedText());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ParagraphNumberLayoutManager *gutter = view.lineNumberLayoutManager();
    const QMarginsF inset = view.textContainerInset();
    const ParagraphNumberLayoutManager::Gutter shown = gutter->gutterForRect(
        view.document(), QRectF(0, 0, 260, 2000), QPointF(inset.left(), inset.top()), 0);
    QList<int> numbers;
    for (const auto &number : shown.numbers)
        numbers.append(number.number);
    // The wrapped paragraph is numbered once, the empty line gets its own number, CR and CR LF
    // end paragraphs and U+2028 does not.
    QCOMPARE(numbers, (QList<int>{1, 2, 3, 4, 5, 6}));
    QVERIFY(view.document()->firstBlock().layout()->lineCount() >= 3);
    // Each number ends where the text begins and sits beside its paragraph's first line.
    for (const auto &number : shown.numbers) {
        QVERIFY(qAbs(number.box.right() - inset.left()) < 0.01);
        const QTextBlock block = view.document()->findBlockByNumber(number.number - 1);
        const double top = block.layout()->position().y();
        QVERIFY2(number.box.top() >= top - 1 &&
                     number.box.bottom() <= top + block.layout()->lineAt(0).height() + 1,
                 qPrintable(QStringLiteral("number %1 in %2...%3, line at %4 height %5")
                                .arg(number.number)
                                .arg(number.box.top())
                                .arg(number.box.bottom())
                                .arg(top)
                                .arg(block.layout()->lineAt(0).height())));
    }
    QCOMPARE(ParagraphNumberLayoutManager::paraNumberForRange(
                 view.document(), view.documentPosition(numberedText().size())),
             5);
    // Scrolled down, only what can be seen is numbered, with the right numbers.
    const double fourth = view.document()->findBlockByNumber(3).layout()->position().y();
    const ParagraphNumberLayoutManager::Gutter lower = gutter->gutterForRect(
        view.document(), QRectF(0, fourth, 260, 1), QPointF(inset.left(), inset.top()), 0);
    QCOMPARE(lower.numbers.size(), 1);
    QCOMPARE(lower.numbers.first().number, 4);
}

void FileViewTest::longNumbersFitLeftOfTheText_data() {
    QTest::addColumn<int>("paragraphs");
    QTest::newRow("four digits") << 1200;
    QTest::newRow("five digits") << 12000;
}

// The numbers end where the text begins; a long one must shrink rather than run off the view's
// left edge, where its first digits would be cut off (paragraph 1200 read as "200"). What is
// drawn is checked: every digit of the last paragraph's number stands between the view's edge
// and the text.
void FileViewTest::longNumbersFitLeftOfTheText() {
    QFETCH(int, paragraphs);
    Settings settings;
    setDefault(shell::EnableParagraphNumberKey, true);
    FileView view;
    view.resize(260, 400);
    view.setText(QStringLiteral("word\n").repeated(paragraphs - 1) + QStringLiteral("last"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int textStart = qRound(view.textContainerInset().left());

    // The digits drawn left of the text on the line of paragraph `number`, and the first column
    // they cover. A column holds ink where one of its pixels stands far from the commonest colour
    // of the strip (the paper, or the band of the selected paragraph); the light edges of small
    // digits may touch, their strokes do not.
    const auto digitsDrawn = [&](int number, int *firstColumn) {
        const QTextBlock block = view.document()->findBlockByNumber(number - 1);
        view.setContentOffset(
            {0, view.document()->documentLayout()->blockBoundingRect(block).top()});
        // The caret's place is in the text's coordinates; the picture shows them from the offset.
        const QRect line = view.systemCaretRectForPosition(block.position())
                               .translated(-view.contentOffset())
                               .toAlignedRect();
        const QImage image = view.grab().toImage();
        const QRect strip =
            QRect(0, line.top(), textStart, line.height()).intersected(image.rect());
        const QColor paper = ScreenPixels::commonest(image, strip);
        int glyphs = 0;
        bool inGlyph = false;
        *firstColumn = -1;
        for (int x = 0; x < textStart; ++x) {
            bool ink = false;
            for (int y = strip.top(); y <= strip.bottom() && !ink; ++y)
                ink = ScreenPixels::distance(image.pixelColor(x, y), paper) > 180;
            if (ink && *firstColumn < 0)
                *firstColumn = x;
            if (ink && !inGlyph)
                ++glyphs;
            inGlyph = ink;
        }
        return glyphs;
    };
    // A number drawn too large would run off the view's left edge or under the text, where its
    // digits are lost.
    int first = 0;
    QCOMPARE(digitsDrawn(10, &first), 2);
    QCOMPARE(digitsDrawn(paragraphs, &first), QString::number(paragraphs).size());
    QVERIFY2(first > 0, qPrintable(QStringLiteral("drawn from x %1").arg(first)));
    // Short numbers keep the gutter's own size.
    const QMarginsF inset = view.textContainerInset();
    const ParagraphNumberLayoutManager::Gutter top = view.lineNumberLayoutManager()->gutterForRect(
        view.document(), QRectF(0, 0, 260, 1), QPointF(inset.left(), inset.top()), 0);
    QCOMPARE(top.numbers.first().font.pointSizeF(), 11.0);
}

void FileViewTest::bandFollowsTheSelectedParagraph() {
    Settings settings;
    setDefault(shell::EnableParagraphNumberKey, true);
    FileView view;
    view.resize(260, 1000);
    view.setText(numberedText());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setSelectedRange({5, 0});
    view.grab();
    const QTextBlock first = view.document()->firstBlock();
    QCOMPARE(view.lineNumberLayoutManager()->selectedLocation(), first.position());
    const QMarginsF inset = view.textContainerInset();
    const auto shown = view.lineNumberLayoutManager()->gutterForRect(
        view.document(), QRectF(0, 0, 260, 1000), QPointF(inset.left(), inset.top()), 0);
    // One band per line of the wrapped first paragraph.
    QCOMPARE(shown.bands.size(), first.layout()->lineCount());
}

void FileViewTest::rightToLeftAlignsRight() {
    Settings settings;
    setDefault(shell::TextRightToLeftDefaultsKey, true);
    FileView view;
    view.resize(400, 200);
    view.setText(QStringLiteral("short"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.systemCaretRectForPosition(0).left() > 200);
    setDefault(shell::TextRightToLeftDefaultsKey, false);
    view.refreshFromDefaults();
    QCOMPARE(view.systemCaretRectForPosition(0).left(), 27.0);
}

void FileViewTest::readingTimeFollowsEdits() {
    Settings settings;
    // Paragraphs of 40 words, with every kind of break, and a word cut by the top of the view.
    QString text;
    const QStringList breaks = {"\n", "\r\n", "\r", "\n\n", QStringLiteral("\u2029")};
    for (int paragraph = 0; paragraph < 40; ++paragraph) {
        for (int word = 0; word < 40; ++word)
            text += QStringLiteral("word%1 ").arg(word);
        text += breaks[paragraph % breaks.size()];
    }
    FileView view;
    view.setEnableReadingTime(true);
    view.resize(400, 300);
    view.setText(text);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // What the reading time must say: the words of the whole text, and the minutes of the words
    // from the first character in sight on.
    const auto wordsOfText = [](const QString &of) {
        quint64 words = 0;
        StringAdditions::statistics(of, nullptr, &words, nullptr);
        return int(words);
    };
    const auto check = [&](const char *step) {
        QCOMPARE(view.readingTimeWordCount(), wordsOfText(view.text()));
        const qsizetype first = view.positionForPoint(QPointF(view.textContainerInset().left(), 0));
        const int minutes = (wordsOfText(view.text().mid(first)) + 199) / 200;
        QVERIFY2(view.remainingReadingMinutes() == minutes, step);
    };
    check("loaded");
    QCOMPARE(view.readingTimeWordCount(), 1600);
    view.setContentOffset(QPointF(0, view.contentHeight() / 2 + 3));
    check("scrolled");
    // Typed into a paragraph, a paragraph split and two joined, and the steps undone.
    QWidget *edit = view.textEdit();
    view.setSelectedRange({text.indexOf("word7 ", 3000) + 4, 0});
    QTest::keyClicks(edit, " more words here");
    check("typed");
    QTest::keyClick(edit, Qt::Key_Return);
    check("split");
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    check("joined");
    view.setSelectedRange({text.indexOf("word0", 500), 0});
    QTest::keyClick(edit, Qt::Key_Backspace);
    check("joined at a paragraph's start");
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    check("undone");
}

void FileViewTest::screenshots_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << QStringLiteral("editor-light") << false;
    QTest::newRow("dark") << QStringLiteral("editor-dark") << true;
}

void FileViewTest::screenshots() {
    QFETCH(QString, name);
    QFETCH(bool, dark);
    Settings settings;
    CurrentAppearance::setAppearance(dark ? CurrentAppearance::Appearance::Dark
                                          : CurrentAppearance::Appearance::Light);
    editor::rootSettings().clearDefaultsCaches(false);
    setDefault(shell::EnableLinedPaperKey, true);
    setDefault(shell::EnableParagraphNumberKey, true);
    setDefault(shell::BlockCursorEnabled, true);
    FileView view;
    view.resize(640, 420);
    view.setText(QStringLiteral(
        "Kelvora\n\nA plain-text editor for writing: lined paper, paragraph numbers, a block "
        "caret and space after every line.\n\nThe second paragraph wraps onto more than one line "
        "so that its number stands beside its first line only.\n\u2014 the end"));
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.becomeFirstResponder();
    view.setSelectedRange({20, 0});
    const QImage image = view.grab().toImage();
    const QColor paper =
        dark ? editor::rootSettings().darkPaperColor() : editor::rootSettings().paperColor();
    QCOMPARE(image.pixelColor(2, image.height() - 2), paper);
    // The text in ink, and the lined paper's rules across the page.
    const QColor ink =
        dark ? editor::rootSettings().darkInkColor() : editor::rootSettings().inkColor();
    QVERIFY(ScreenPixels::pixelsNear(image, image.rect(), ink, 60) > 200);
    const QColor rule = ScreenPixels::over(dark ? editor::rootSettings().darkLinedPaperColor()
                                                : editor::rootSettings().linedPaperColor(),
                                           paper);
    int rules = 0;
    for (int y = 0; y < image.height(); ++y) {
        if (ScreenPixels::pixelsNear(image, QRect(0, y, image.width(), 1), rule, 6) >
            image.width() / 2)
            ++rules;
    }
    QVERIFY2(rules >= 5, qPrintable(QString::number(rules)));
    const QString folder =
        qEnvironmentVariable("KELVORA_BUILD_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    QVERIFY(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

QTEST_MAIN(FileViewTest)
#include "tst_fileview.moc"
