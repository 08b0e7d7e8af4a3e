#pragma once

#include "components/matchcursor/MatchCursor.h"
#include "platform/ui/text/TextRange.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <memory>

class QPainter;

namespace platform {
class TextView;
}

namespace editor {

// The in-text search of the editing text view: finds the next or previous occurrence of a
// search text (literally, with the options set), scrolls it into view and marks the occurrences
// near the visible part of the text with rounded highlights behind the text, the current one in
// a stronger tint. Highlights are recomputed as the user scrolls, limited in number, and
// dropped when the text changes.
class FileViewSearch : public QObject {
    Q_OBJECT

public:
    enum Direction { Next = 0, Previous = 1 };
    enum ScrollPosition { Anywhere = 0, Top = 1, Middle = 2, Bottom = 3 };
    static constexpr qsizetype NotFound = -1;

    explicit FileViewSearch(platform::TextView *view);
    ~FileViewSearch() override;

    // One search step with a literal text; false when there is no (further) match.
    bool scrollToString(const QString &text, Direction direction);
    // The pattern that finds text literally, composed or decomposed accents alike.
    static QString literalPattern(const QString &text);
    // One search step with a regular-expression pattern.
    bool scrollToMatch(const QString &pattern, Direction direction);
    // Ends the search and removes every highlight.
    void resetSearch();

    qsizetype numberOfMatches() const;
    // The index of the current match, NotFound without one.
    qsizetype indexOfFoundString() const;
    // The current match as a range of the text; location NotFound when there is none.
    platform::TextRange rangeOfFoundString() const;

    // ---- Settings ----
    bool isSearching() const { return m_searching; }
    unsigned searchOptions() const { return m_searchOptions; }
    void setSearchOptions(unsigned options) { m_searchOptions = options; }
    bool circularSearch() const { return m_circularSearch; }
    void setCircularSearch(bool circular);
    int scrollPosition() const { return m_scrollPosition; }
    void setScrollPosition(int position) { m_scrollPosition = position; }
    bool animatedSearch() const { return m_animatedSearch; }
    void setAnimatedSearch(bool animated) { m_animatedSearch = animated; }
    bool highlightSearchResults() const { return m_highlightSearchResults; }
    void setHighlightSearchResults(bool highlight);
    double highlightCornerRadius() const { return m_highlightCornerRadius; }
    void setHighlightCornerRadius(double radius) { m_highlightCornerRadius = radius; }
    // Beyond this many highlighted matches, those far from the visible part are dropped;
    // NotFound (or less than 0) means no limit.
    qsizetype maxHighlightedMatches() const { return m_maxHighlightedMatches; }
    void setMaxHighlightedMatches(qsizetype count) { m_maxHighlightedMatches = count; }
    double scrollAutoRefreshDelay() const { return m_scrollAutoRefreshDelay; }
    // Negative values and values between 0 and 0.1 s are ignored.
    void setScrollAutoRefreshDelay(double seconds);
    // The position the next step starts from, once (the text's end after a replacement).
    void setSearchIndex(qsizetype index) { m_searchIndex = index; }
    qsizetype searchIndex() const { return m_searchIndex; }

    void setHighlightColors(const QColor &current, const QColor &other);

    // ---- Hooks of the text view ----
    // Any change of the view's text: the matches no longer stand where they stood.
    void textChanged();
    // Paints the highlights lying in visibleRect (content coordinates).
    void drawHighlights(QPainter &painter, const QRectF &visibleRect);

    // ---- What is highlighted (content coordinates) ----
    QList<platform::TextRange> highlightedRanges() const;
    QList<QRectF> highlightRects(platform::TextRange range) const;
    QList<QRectF> primaryHighlightRects() const;
    // The range of the view's text shown, considering insets.
    platform::TextRange visibleRange() const;
    // Runs the highlight pass now (what the refresh timers do while scrolling).
    void highlightOccurrencesInMaskedVisibleRange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Highlight {
        platform::TextRange range;
        QList<QRectF> rects;
    };

    bool initializeSearchWithPattern(const QString &pattern);
    void initializePrimaryHighlights();
    void initializeSecondaryHighlights();
    void setPrimaryHighlightAtRange(platform::TextRange range);
    QList<QRectF> rectsForRange(platform::TextRange range) const;
    void removeHighlightsTooFarFromRange(platform::TextRange visible);
    void recomputeRectsIfLayoutChanged();

    QMarginsF totalContentInset() const;
    QRectF visibleRectConsideringInsets(bool considerInsets) const;
    void scrollRangeToVisible(platform::TextRange range, bool animated);
    void scrollRectToVisible(const QRectF &rect, bool animated);
    void scrollToY(double y, bool animated);

    void contentOffsetChanged();
    void scrollEnded();
    void frameChanged();
    void stopTimers();

    QPointer<platform::TextView> m_view;
    std::unique_ptr<matchcursor::MatchCursor> m_regex;
    bool m_searching = false;
    unsigned m_searchOptions = 0;
    bool m_circularSearch = false;
    platform::TextRange m_cachedRange;
    qsizetype m_searchIndex = NotFound;
    bool m_searchVisibleRange = false;
    int m_scrollPosition = Anywhere;
    bool m_animatedSearch = true;
    bool m_highlightSearchResults = true;
    double m_highlightCornerRadius = -1;
    qsizetype m_maxHighlightedMatches = 100;
    double m_scrollAutoRefreshDelay = 0.2;
    bool m_performedNewScroll = false;
    bool m_scrollingToMatch = false;
    bool m_rectsStale = false;

    // Matches with highlights, by location in the text.
    QMap<qsizetype, Highlight> m_highlightsByRange;
    // The location of the current match while it has its highlights in the primary colour.
    qsizetype m_primaryLocation = NotFound;

    QColor m_primaryColor = QColor(255, 200, 0);
    QColor m_secondaryColor = QColor(255, 235, 160);

    QTimer m_autoRefreshTimer;
    QTimer m_scrollEndTimer;
    QTimer m_frameChangeTimer;
};

} // namespace editor
