#include "TestSandbox.h"

#include "components/matchcursor/MatchCursor.h"
#include "editor/search/FileViewSearch.h"
#include "platform/ui/text/TextView.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>

#include <cmath>
#include <memory>

using editor::FileViewSearch;
using matchcursor::MatchCursor;
using matchcursor::MatchRange;
using platform::TextRange;

Q_DECLARE_METATYPE(QList<MatchRange>)

namespace {

// A text view that tells its search of every change of its text, as the editor's view does.
class SearchedTextView : public platform::TextView {
public:
    FileViewSearch *search = nullptr;

protected:
    void textDidChange() override {
        if (search)
            search->textChanged();
    }
};

// A text view of a fixed size on screen with the search set up as the editor sets it.
struct Searching {
    SearchedTextView view;
    FileViewSearch search{&view};

    explicit Searching(const QString &text, QSize size = QSize(400, 300)) {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(16);
        view.setFont(font);
        view.setLineSpacing(4);
        view.resize(size);
        view.show();
        view.setText(text);
        search.setSearchOptions(MatchCursor::CaseInsensitive);
        search.setCircularSearch(true);
        search.setScrollPosition(FileViewSearch::Middle);
        search.setAnimatedSearch(false);
        view.search = &search;
    }

    QString current() const {
        const TextRange range = search.rangeOfFoundString();
        return range.location < 0 ? QString() : view.text().mid(range.location, range.length);
    }
};

// Reads text in pieces of pieceLength units (the last may be shorter).
MatchCursor::TextReader piecesOf(const QString &text, qsizetype pieceLength) {
    return [text, pieceLength](const auto &take) {
        for (qsizetype at = 0; at < text.size(); at += pieceLength)
            take(text.mid(at, pieceLength));
    };
}

QString numberedLines(int count, const QString &word = QStringLiteral("needle")) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("line %1 with a %2 in it\n").arg(i).arg(word);
    return text;
}

} // namespace

class SearchTest : public QObject {
    Q_OBJECT

    TestSandbox m_sandbox;

private Q_SLOTS:
    void literalCaseInsensitiveMatches_data();
    void literalCaseInsensitiveMatches();
    void literalMatchesInPiecesOfAnySize_data();
    void literalMatchesInPiecesOfAnySize();
    void patternMatchesInPiecesOfAnySize_data();
    void patternMatchesInPiecesOfAnySize();
    void cursorSteps_data();
    void cursorSteps();
    void invalidPatternFailsWithAnError();

    void stepsWrapAround_data();
    void stepsWrapAround();
    void noMatchAndEmptyTextAnswerNo_data();
    void noMatchAndEmptyTextAnswerNo();
    void longerSearchTextContinuesFromTheMatchInView();
    void foundMatchIsScrolledToTheMiddle();
    void matchInTheMiddleBandDoesNotScroll_data();
    void matchInTheMiddleBandDoesNotScroll();
    void longTextIsSearchedToItsEnd();
    void highlightsCoverTheMatchedText();
    void matchBrokenOverTwoLinesGetsTwoHighlights();
    void onlyMatchesNearTheVisibleTextAreHighlighted();
    void scrollingBringsNewHighlights();
    void afterDraggingTheNextStepStartsAtTheTopOfTheView();
    void previousAtTheTopAfterDraggingWraps();
    void editingOrReplacingTheTextEndsTheSearch();
    void clickingIntoTheTextEndsTheSearch();
};

// ---- Match cursor ----

void SearchTest::literalCaseInsensitiveMatches_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<MatchRange>>("matches");
    using L = QList<MatchRange>;
    QTest::newRow("plain") << "one two one"
                           << "one" << L{{0, 3}, {8, 3}};
    QTest::newRow("either case") << "Apple APPLE apple"
                                 << "aPPle" << L{{0, 5}, {6, 5}, {12, 5}};
    QTest::newRow("full stop is literal") << "a.b axb A.B"
                                          << "a.b" << L{{0, 3}, {8, 3}};
    QTest::newRow("brackets and plus are literal") << "(a+) aa"
                                                   << "(a+)" << L{{0, 4}};
    QTest::newRow("no overlaps") << "aaaa"
                                 << "aa" << L{{0, 2}, {2, 2}};
    QTest::newRow("accents count") << "resume résumé RÉSUMÉ"
                                   << "résumé" << L{{7, 6}, {14, 6}};
    QTest::newRow("accented capitals fold") << "ÉCOLE école"
                                            << "école" << L{{0, 5}, {6, 5}};
    QTest::newRow("beyond the basic plane") << "x 𝒳 y 𝒳"
                                            << "𝒳" << L{{2, 2}, {7, 2}};
    QTest::newRow("case beyond the basic plane") << "𐐀 𐐨"
                                                 << "𐐨" << L{{0, 2}, {3, 2}};
    QTest::newRow("match at the very end") << "abc abc"
                                           << "abc" << L{{0, 3}, {4, 3}};
    QTest::newRow("longer than the text") << "ab"
                                          << "abc" << L{};
    QTest::newRow("empty text") << ""
                                << "a" << L{};
    QTest::newRow("composed search, decomposed text")
        << QStringLiteral("cafe\u0301 caf\u00e9") << QStringLiteral("caf\u00e9")
        << L{{0, 5}, {6, 4}};
    QTest::newRow("decomposed search, composed text")
        << QStringLiteral("CAF\u00c9") << QStringLiteral("cafe\u0301") << L{{0, 4}};
    QTest::newRow("line breaks inside") << "a\r\nb a\nb"
                                        << "a\r\nb" << L{{0, 4}};
}

void SearchTest::literalCaseInsensitiveMatches() {
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QList<MatchRange>, matches);
    const auto cursor = MatchCursor::create(text, FileViewSearch::literalPattern(search),
                                            MatchCursor::CaseInsensitive);
    QVERIFY(cursor);
    QCOMPARE(cursor->matches(), matches);
}

void SearchTest::literalMatchesInPiecesOfAnySize_data() {
    literalCaseInsensitiveMatches_data();
}

// Wherever the pieces end, a match running over the end of one into the next is found whole.
void SearchTest::literalMatchesInPiecesOfAnySize() {
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QList<MatchRange>, matches);
    for (qsizetype pieceLength = 1; pieceLength <= text.size(); ++pieceLength) {
        const auto cursor =
            MatchCursor::create(piecesOf(text, pieceLength), FileViewSearch::literalPattern(search),
                                MatchCursor::CaseInsensitive);
        QVERIFY(cursor);
        QCOMPARE(cursor->matches(), matches);
        QCOMPARE(cursor->textLength(), text.size());
    }
}

void SearchTest::patternMatchesInPiecesOfAnySize_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<MatchRange>>("matches");
    using L = QList<MatchRange>;
    QTest::newRow("greedy run") << "xaaaax aa"
                                << "a+" << L{{1, 4}, {7, 2}};
    QTest::newRow("looking back") << "ab cb ab"
                                  << "(?<=a)b" << L{{1, 1}, {7, 1}};
    QTest::newRow("looking ahead") << "ab ac ab"
                                   << "a(?=b)" << L{{0, 1}, {6, 1}};
    QTest::newRow("start of the text only") << "ab\nab ab"
                                            << "^ab" << L{{0, 2}};
    QTest::newRow("end of the text only") << "ab\nab ab"
                                          << "ab$" << L{{6, 2}};
    QTest::newRow("whole words") << "cat concat cat"
                                 << "\\bcat\\b" << L{{0, 3}, {11, 3}};
    QTest::newRow("across a line break") << "one\ntwo\none"
                                         << "e\\nt" << L{{2, 3}};
    QTest::newRow("lazy run") << "<a><bb>"
                              << "<.+?>" << L{{0, 3}, {3, 4}};
    QTest::newRow("empty matches left out") << "abc"
                                            << "x*" << L{};
}

void SearchTest::patternMatchesInPiecesOfAnySize() {
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QList<MatchRange>, matches);
    QCOMPARE(MatchCursor::create(text, pattern, 0)->matches(), matches);
    for (qsizetype pieceLength = 1; pieceLength <= text.size(); ++pieceLength)
        QCOMPARE(MatchCursor::create(piecesOf(text, pieceLength), pattern, 0)->matches(), matches);
}

void SearchTest::cursorSteps_data() {
    QTest::addColumn<bool>("circular");
    QTest::addColumn<QString>("steps"); // n: next, p: previous
    QTest::addColumn<QList<qsizetype>>("indexes");
    QTest::newRow("next from none") << false << "n" << QList<qsizetype>{0};
    QTest::newRow("previous from none") << false << "p" << QList<qsizetype>{2};
    QTest::newRow("past the last, circular") << true << "nnnn" << QList<qsizetype>{0, 1, 2, 0};
    QTest::newRow("past the last, not circular")
        << false << "nnnn" << QList<qsizetype>{0, 1, 2, -1};
    QTest::newRow("before the first, circular") << true << "np" << QList<qsizetype>{0, 2};
    QTest::newRow("before the first, not circular") << false << "np" << QList<qsizetype>{0, -1};
}

void SearchTest::cursorSteps() {
    QFETCH(bool, circular);
    QFETCH(QString, steps);
    QFETCH(QList<qsizetype>, indexes);
    const auto cursor = MatchCursor::create(QStringLiteral("x.x.x"), QStringLiteral("x"), 0);
    cursor->setCircular(circular);
    QList<qsizetype> seen;
    for (const QChar step : steps) {
        const MatchRange range =
            step == QLatin1Char('n') ? cursor->nextMatch() : cursor->previousMatch();
        seen.append(cursor->currentIndex());
        QCOMPARE(range, cursor->currentRange());
    }
    QCOMPARE(seen, indexes);

    QCOMPARE(cursor->spanOfMatchLocations(), (MatchRange{0, 4}));
    QCOMPARE(cursor->matchesInRange({1, 3}), (QList<MatchRange>{{2, 1}}));
    QCOMPARE(cursor->firstMatchInRange({1, 4}), (MatchRange{2, 1}));
    QCOMPARE(cursor->lastMatchInRange({0, 4}), (MatchRange{2, 1}));
    QCOMPARE(cursor->currentIndex(), 1);
    QVERIFY(!cursor->firstMatchInRange({1, 1}).isFound());
    QCOMPARE(cursor->currentIndex(), -1);
}

void SearchTest::invalidPatternFailsWithAnError() {
    platform::Error error;
    QVERIFY(!MatchCursor::create(QStringLiteral("text"), QStringLiteral("(unclosed"), 0, &error));
    QVERIFY(!error.description().isEmpty());

    Searching searching(QStringLiteral("(unclosed"));
    QVERIFY(!searching.search.scrollToMatch(QStringLiteral("(unclosed"), FileViewSearch::Next));
    QCOMPARE(searching.search.numberOfMatches(), 0);
    QVERIFY(searching.search.scrollToString(QStringLiteral("(unclosed"), FileViewSearch::Next));
}

// ---- Search steps in a text view ----

void SearchTest::stepsWrapAround_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<qsizetype>>("indexes");
    QTest::newRow("forward past the last") << "nnnnnn" << QList<qsizetype>{0, 1, 2, 3, 4, 0};
    QTest::newRow("backward from the start") << "p" << QList<qsizetype>{4};
    QTest::newRow("backward past the first") << "np" << QList<qsizetype>{0, 4};
}

void SearchTest::stepsWrapAround() {
    QFETCH(QString, steps);
    QFETCH(QList<qsizetype>, indexes);
    Searching searching(QStringLiteral("Cat cat CAT cat cAt"));
    QList<qsizetype> seen;
    for (const QChar step : steps) {
        QVERIFY(searching.search.scrollToString(
            QStringLiteral("cat"),
            step == QLatin1Char('n') ? FileViewSearch::Next : FileViewSearch::Previous));
        seen.append(searching.search.indexOfFoundString());
        QCOMPARE(searching.search.numberOfMatches(), 5);
    }
    QCOMPARE(seen, indexes);
    QCOMPARE(searching.search.rangeOfFoundString().length, 3);
}

void SearchTest::noMatchAndEmptyTextAnswerNo_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::newRow("no occurrence") << "a quick brown fox"
                                   << "a.b";
    QTest::newRow("empty text") << ""
                                << "fox";
    QTest::newRow("empty search") << "fox"
                                  << "";
    QTest::newRow("accent is no plain letter") << "cafe"
                                               << "café";
}

void SearchTest::noMatchAndEmptyTextAnswerNo() {
    QFETCH(QString, text);
    QFETCH(QString, search);
    Searching searching(text);
    QVERIFY(!searching.search.scrollToString(search, FileViewSearch::Next));
    QVERIFY(!searching.search.isSearching());
    QCOMPARE(searching.search.numberOfMatches(), 0);
    QCOMPARE(searching.search.rangeOfFoundString().location, FileViewSearch::NotFound);
    QVERIFY(searching.search.highlightedRanges().isEmpty());
}

void SearchTest::longerSearchTextContinuesFromTheMatchInView() {
    Searching searching(QStringLiteral("tea team tea teapot team"));
    FileViewSearch &search = searching.search;
    QVERIFY(search.scrollToString(QStringLiteral("tea"), FileViewSearch::Next));
    QVERIFY(search.scrollToString(QStringLiteral("tea"), FileViewSearch::Next));
    QCOMPARE(search.rangeOfFoundString().location, 4); // "team"
    // One more letter: the match in view still fits, so the search stays there.
    QVERIFY(search.scrollToString(QStringLiteral("team"), FileViewSearch::Next));
    QCOMPARE(search.rangeOfFoundString(), (TextRange{4, 4}));
    QCOMPARE(search.numberOfMatches(), 2);
    // And back.
    QVERIFY(search.scrollToString(QStringLiteral("tea"), FileViewSearch::Next));
    QCOMPARE(search.rangeOfFoundString(), (TextRange{4, 3}));
    QCOMPARE(search.indexOfFoundString(), 1);
}

void SearchTest::foundMatchIsScrolledToTheMiddle() {
    Searching searching(numberedLines(40, QStringLiteral("hay")) + QStringLiteral("the needle\n") +
                        numberedLines(40, QStringLiteral("hay")));
    QVERIFY(searching.search.scrollToString(QStringLiteral("NEEDLE"), FileViewSearch::Next));
    const QList<QRectF> rects = searching.search.primaryHighlightRects();
    QCOMPARE(rects.size(), 1);
    const QRectF visible = searching.view.visibleContentRect();
    QVERIFY2(qAbs(rects.first().center().y() - visible.center().y()) < rects.first().height(),
             qPrintable(QStringLiteral("match at %1, view centre %2")
                            .arg(rects.first().center().y())
                            .arg(visible.center().y())));
}

void SearchTest::matchInTheMiddleBandDoesNotScroll_data() {
    // How far the view is moved from where the first search put it, in lines of text.
    QTest::addColumn<double>("lines");
    QTest::addColumn<bool>("recentres");
    QTest::newRow("a little higher") << -0.15 << false;
    QTest::newRow("a little lower") << 0.15 << false;
    QTest::newRow("a line higher") << -1.0 << true;
    QTest::newRow("two lines lower") << 2.0 << true;
}

void SearchTest::matchInTheMiddleBandDoesNotScroll() {
    QFETCH(double, lines);
    QFETCH(bool, recentres);
    Searching searching(numberedLines(80));
    FileViewSearch &search = searching.search;
    QVERIFY(search.scrollToString(QStringLiteral("line 40 "), FileViewSearch::Next));
    const double centred = searching.view.contentOffset().y();
    QVERIFY(centred > 0);
    const QList<QRectF> rects = search.primaryHighlightRects();
    QCOMPARE(rects.size(), 1);
    const double moved = centred + std::round(lines * rects.first().height());
    QVERIFY(moved != centred);
    searching.view.setContentOffset(QPointF(searching.view.contentOffset().x(), moved));
    QCOMPARE(searching.view.contentOffset().y(), moved);

    // The same match again: left where it is while it stays in the middle band.
    search.setSearchIndex(search.rangeOfFoundString().location);
    QVERIFY(search.scrollToString(QStringLiteral("line 40 "), FileViewSearch::Next));
    QCOMPARE(searching.current(), QStringLiteral("line 40 "));
    QCOMPARE(searching.view.contentOffset().y(), recentres ? centred : moved);
}

// A text many pieces long: the matches from its start to its end are found, one of them running
// from one line into the next where one piece of the search ends.
void SearchTest::longTextIsSearchedToItsEnd() {
    const QString text = numberedLines(20000);
    Searching searching(text);
    FileViewSearch &search = searching.search;
    const QString across = QStringLiteral("in it\nline");
    QVERIFY(search.scrollToString(across, FileViewSearch::Previous));
    QCOMPARE(search.numberOfMatches(), 19999);
    QCOMPARE(search.rangeOfFoundString().location, text.lastIndexOf(across));
    QVERIFY(search.scrollToString(QStringLiteral("line 19999 with"), FileViewSearch::Next));
    QCOMPARE(search.rangeOfFoundString().location, text.indexOf(QStringLiteral("line 19999")));
}

void SearchTest::highlightsCoverTheMatchedText() {
    Searching searching(QStringLiteral("alpha beta 𝒳gamma beta"));
    QVERIFY(searching.search.scrollToString(QStringLiteral("beta"), FileViewSearch::Next));
    QCOMPARE(searching.search.highlightedRanges(), (QList<TextRange>{{6, 4}, {19, 4}}));
    for (const TextRange range : searching.search.highlightedRanges()) {
        const QList<QRectF> rects = searching.search.highlightRects(range);
        QCOMPARE(rects.size(), 1);
        const QRectF start = searching.view.systemCaretRectForPosition(range.location);
        const QRectF end = searching.view.systemCaretRectForPosition(range.end());
        // The caret lies on whole pixels.
        QVERIFY(qAbs(rects.first().left() - start.left()) <= 1);
        QVERIFY(qAbs(rects.first().right() - end.left()) <= 1);
        QVERIFY(qAbs(rects.first().top() - start.top()) <= 1);
    }
    QCOMPARE(searching.search.primaryHighlightRects(), searching.search.highlightRects({6, 4}));
    // The next step moves the stronger tint on.
    QVERIFY(searching.search.scrollToString(QStringLiteral("beta"), FileViewSearch::Next));
    QCOMPARE(searching.search.primaryHighlightRects(), searching.search.highlightRects({19, 4}));
}

void SearchTest::matchBrokenOverTwoLinesGetsTwoHighlights() {
    Searching searching(QStringLiteral("word word word word word word word word word word "
                                       "word word word word"),
                        QSize(120, 300));
    const QString text = searching.view.text();
    // Search across a wrap: two words where the first ends one line and the next begins another.
    const QRectF first = searching.view.systemCaretRectForPosition(0);
    qsizetype wrapAt = -1;
    for (qsizetype i = 5; i < text.size(); i += 5) {
        if (searching.view.systemCaretRectForPosition(i).top() > first.top()) {
            wrapAt = i;
            break;
        }
    }
    QVERIFY(wrapAt > 0);
    QVERIFY(searching.search.scrollToMatch(QStringLiteral("(?<=^.{%1})word word").arg(wrapAt - 5),
                                           FileViewSearch::Next));
    QCOMPARE(searching.search.rangeOfFoundString().location, wrapAt - 5);
    const QList<QRectF> rects = searching.search.primaryHighlightRects();
    QCOMPARE(rects.size(), 2);
    QVERIFY(rects.at(1).top() > rects.at(0).top());
}

void SearchTest::onlyMatchesNearTheVisibleTextAreHighlighted() {
    // Many matches on every line: more than the limit are visible after a few screens.
    Searching searching(QStringLiteral("x x x x x x x x x x\n").repeated(300));
    FileViewSearch &search = searching.search;
    QVERIFY(search.scrollToString(QStringLiteral("x"), FileViewSearch::Next));
    QCOMPARE(search.numberOfMatches(), 3000);
    const TextRange visible = search.visibleRange();
    QVERIFY(visible.length > 0);
    const QList<TextRange> highlighted = search.highlightedRanges();
    QVERIFY(!highlighted.isEmpty());
    for (const TextRange range : highlighted)
        QVERIFY(range.location >= visible.location && range.end() <= visible.end());

    // Far down: those more than a view above or two below are dropped, the current one kept.
    for (int step = 0; step < 3; ++step) {
        searching.view.setContentOffset(QPointF(0, searching.view.contentOffset().y() + 250));
        search.highlightOccurrencesInMaskedVisibleRange();
    }
    const TextRange now = search.visibleRange();
    const qsizetype start = qMax<qsizetype>(0, now.location - now.length);
    const qsizetype end = start + 3 * now.length;
    const qsizetype current = search.rangeOfFoundString().location;
    QCOMPARE(current, 0);
    bool currentKept = false;
    for (const TextRange range : search.highlightedRanges()) {
        if (range.location == current) {
            currentKept = true;
            continue;
        }
        QVERIFY(range.location >= start && range.location <= end);
    }
    QVERIFY(currentKept);
}

void SearchTest::scrollingBringsNewHighlights() {
    Searching searching(numberedLines(200));
    FileViewSearch &search = searching.search;
    QVERIFY(search.scrollToString(QStringLiteral("needle"), FileViewSearch::Next));
    const qsizetype before = search.highlightedRanges().constLast().location;
    searching.view.model()->setContentOffset(QPointF(0, 2000), false);
    // The highlights follow once scrolling has settled.
    QTRY_VERIFY(search.highlightedRanges().constLast().location > before);
    const TextRange visible = search.visibleRange();
    QVERIFY(search.highlightedRanges().constLast().location >= visible.location);
}

void SearchTest::afterDraggingTheNextStepStartsAtTheTopOfTheView() {
    Searching searching(numberedLines(200));
    FileViewSearch &search = searching.search;
    QVERIFY(search.scrollToString(QStringLiteral("needle"), FileViewSearch::Next));
    QCOMPARE(search.indexOfFoundString(), 0);
    // A drag (a wheel turn is one) to far down the text.
    platform::ScrollModel *model = searching.view.model();
    model->beginTracking();
    model->dragBy(3000);
    model->endTracking();
    QTRY_VERIFY(search.searchIndex() != FileViewSearch::NotFound);
    const qsizetype top = search.visibleRange().location;
    QVERIFY(search.scrollToString(QStringLiteral("needle"), FileViewSearch::Next));
    const TextRange found = search.rangeOfFoundString();
    QVERIFY(found.location >= top);
    // It is the first one at or below the top.
    const qsizetype previous =
        searching.view.text().lastIndexOf(QStringLiteral("needle"), found.location - 1);
    QVERIFY(previous < top);
}

void SearchTest::previousAtTheTopAfterDraggingWraps() {
    Searching searching(QStringLiteral("needle at the start\n") +
                        numberedLines(100, QStringLiteral("hay")) +
                        QStringLiteral("needle at the end\n"));
    FileViewSearch &search = searching.search;
    QVERIFY(search.scrollToString(QStringLiteral("needle"), FileViewSearch::Next));
    QVERIFY(search.scrollToString(QStringLiteral("needle"), FileViewSearch::Next));
    QCOMPARE(search.indexOfFoundString(), 1);
    platform::ScrollModel *model = searching.view.model();
    model->beginTracking();
    model->dragBy(-model->contentOffset().y());
    model->endTracking();
    QTRY_COMPARE(search.searchIndex(), 0);
    QVERIFY(search.scrollToString(QStringLiteral("needle"), FileViewSearch::Previous));
    QCOMPARE(search.indexOfFoundString(), 1);
}

void SearchTest::editingOrReplacingTheTextEndsTheSearch() {
    Searching searching(QStringLiteral("one two one two"));
    FileViewSearch &search = searching.search;
    QVERIFY(search.scrollToString(QStringLiteral("two"), FileViewSearch::Next));
    QVERIFY(!search.highlightedRanges().isEmpty());
    searching.view.replaceRange({0, 0}, QStringLiteral("x"));
    QVERIFY(!search.isSearching());
    QCOMPARE(search.numberOfMatches(), 0);
    QVERIFY(search.highlightedRanges().isEmpty());

    // A text set by code (a merge from disk) moves every match: the old ones are dropped.
    QVERIFY(search.scrollToString(QStringLiteral("two"), FileViewSearch::Next));
    searching.view.setText(QStringLiteral("two one one"));
    QVERIFY(search.highlightedRanges().isEmpty());
    QVERIFY(search.scrollToString(QStringLiteral("two"), FileViewSearch::Next));
    QCOMPARE(search.rangeOfFoundString(), (TextRange{0, 3}));
    QCOMPARE(search.numberOfMatches(), 1);
}

void SearchTest::clickingIntoTheTextEndsTheSearch() {
    Searching searching(QStringLiteral("one two one two"));
    searching.view.activateWindow();
    QVERIFY(searching.search.scrollToString(QStringLiteral("two"), FileViewSearch::Next));
    // Coming back to the window keeps it.
    QFocusEvent windowFocus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(searching.view.textEdit(), &windowFocus);
    QVERIFY(searching.search.isSearching());
    QFocusEvent click(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(searching.view.textEdit(), &click);
    QVERIFY(!searching.search.isSearching());
    QVERIFY(searching.search.highlightedRanges().isEmpty());
}

QTEST_MAIN(SearchTest)
#include "tst_search.moc"
