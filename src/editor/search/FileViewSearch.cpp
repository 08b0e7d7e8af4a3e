#include "editor/search/FileViewSearch.h"

#include "editor/search/TextRangeRects.h"

#include "platform/ui/text/TextView.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace editor {

using matchcursor::MatchCursor;
using matchcursor::MatchRange;
using platform::TextRange;

namespace {

constexpr int ScrollEndDelayMs = 100;
constexpr int FrameChangeDelayMs = 100;
// The pieces in which the text is searched: whole lines, at least this many UTF-16 units.
constexpr qsizetype SearchPieceLength = 64 * 1024;

TextRange toTextRange(MatchRange range, qsizetype shift) {
    if (!range.isFound())
        return {FileViewSearch::NotFound, 0};
    return {range.location + shift, range.length};
}

} // namespace

QString FileViewSearch::literalPattern(const QString &text) {
    // Accented letters match whether the text holds them composed or decomposed (as files
    // written on some systems do).
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QString pattern;
    for (qsizetype i = 0; i < composed.size();) {
        const qsizetype length =
            composed.at(i).isHighSurrogate() && i + 1 < composed.size() ? 2 : 1;
        const QString character = composed.mid(i, length);
        const QString decomposed = character.normalized(QString::NormalizationForm_D);
        if (decomposed == character) {
            pattern += QRegularExpression::escape(character);
        } else {
            pattern += QStringLiteral("(?:%1|%2)")
                           .arg(QRegularExpression::escape(character),
                                QRegularExpression::escape(decomposed));
        }
        i += length;
    }
    return pattern;
}

FileViewSearch::FileViewSearch(platform::TextView *view)
    : m_view(view) {
    m_scrollEndTimer.setSingleShot(true);
    m_scrollEndTimer.setInterval(ScrollEndDelayMs);
    connect(&m_scrollEndTimer, &QTimer::timeout, this, &FileViewSearch::scrollEnded);
    m_frameChangeTimer.setSingleShot(true);
    m_frameChangeTimer.setInterval(FrameChangeDelayMs);
    connect(&m_frameChangeTimer, &QTimer::timeout, this, [this] {
        m_rectsStale = true;
        m_performedNewScroll = true;
        highlightOccurrencesInMaskedVisibleRange();
    });
    connect(&m_autoRefreshTimer, &QTimer::timeout, this,
            &FileViewSearch::highlightOccurrencesInMaskedVisibleRange);

    connect(view->model(), &platform::ScrollModel::contentOffsetChanged, this,
            &FileViewSearch::contentOffsetChanged);
    // Any new layout (a resize, another font or spacing, more of a long text laid out) may move
    // the highlighted text: its rectangles are found again before the next paint.
    QAbstractTextDocumentLayout *layout = view->document()->documentLayout();
    connect(layout, &QAbstractTextDocumentLayout::update, this, [this] {
        if (!m_highlightsByRange.isEmpty())
            m_rectsStale = true;
    });
    view->installEventFilter(this);
    view->textEdit()->installEventFilter(this);
}

FileViewSearch::~FileViewSearch() {
    stopTimers();
    if (m_view) {
        m_view->removeEventFilter(this);
        m_view->textEdit()->removeEventFilter(this);
    }
}

// ---- Settings ----

void FileViewSearch::setCircularSearch(bool circular) {
    m_circularSearch = circular;
    if (m_regex)
        m_regex->setCircular(circular);
}

void FileViewSearch::setHighlightSearchResults(bool highlight) {
    if (highlight == m_highlightSearchResults)
        return;
    m_highlightSearchResults = highlight;
    if (!highlight) {
        initializePrimaryHighlights();
        initializeSecondaryHighlights();
    }
}

void FileViewSearch::setScrollAutoRefreshDelay(double seconds) {
    if (seconds < 0 || (seconds > 0 && seconds < 0.1))
        return;
    m_scrollAutoRefreshDelay = seconds;
}

void FileViewSearch::setHighlightColors(const QColor &current, const QColor &other) {
    if (current == m_primaryColor && other == m_secondaryColor)
        return;
    m_primaryColor = current;
    m_secondaryColor = other;
    if (m_view && !m_highlightsByRange.isEmpty())
        m_view->setNeedsDisplay();
}

// ---- Steps ----

bool FileViewSearch::scrollToString(const QString &text, Direction direction) {
    if (text.isEmpty()) {
        resetSearch();
        return false;
    }
    const QString pattern = literalPattern(text);
    // Typing or deleting characters of the search text goes on from the match in view.
    if (m_searching && m_regex && pattern.size() != m_regex->pattern().size()) {
        const qsizetype shorter = std::min(pattern.size(), m_regex->pattern().size());
        const bool agree =
            pattern.left(shorter).toLower() == m_regex->pattern().left(shorter).toLower();
        const TextRange current = rangeOfFoundString();
        if (agree && current.location != NotFound)
            m_searchIndex = current.location;
    }
    return scrollToMatch(pattern, direction);
}

bool FileViewSearch::scrollToMatch(const QString &pattern, Direction direction) {
    if (!m_view || !initializeSearchWithPattern(pattern))
        return false;
    m_searching = true;

    const MatchRange span = m_regex->spanOfMatchLocations();
    const qsizetype searched = m_regex->textLength();
    MatchRange found;
    const qsizetype index = m_searchIndex;
    m_searchIndex = NotFound;
    if (index != NotFound && span.isFound() && index >= span.location + m_cachedRange.location &&
        index <= span.end() + m_cachedRange.location) {
        const qsizetype relative = index - m_cachedRange.location;
        found = direction == Previous ? m_regex->lastMatchInRange({0, relative})
                                      : m_regex->firstMatchInRange({relative, searched - relative});
        // Nothing before the first match (or after the last) wraps round like any other step.
        if (!found.isFound() && m_circularSearch) {
            found = direction == Previous ? m_regex->lastMatchInRange({0, searched})
                                          : m_regex->firstMatchInRange({0, searched});
        }
    } else {
        found = direction == Previous ? m_regex->previousMatch() : m_regex->nextMatch();
    }

    const TextRange foundRange = rangeOfFoundString();
    if (foundRange.location == NotFound) {
        m_searching = false;
        if (m_highlightSearchResults)
            highlightOccurrencesInMaskedVisibleRange();
        return false;
    }
    m_searchVisibleRange = false;
    if (m_highlightSearchResults)
        highlightOccurrencesInMaskedVisibleRange();
    m_scrollingToMatch = true;
    scrollRangeToVisible(foundRange, m_animatedSearch);
    m_scrollingToMatch = false;
    // Highlight what the step brought into view at once rather than when the scroll settles.
    if (m_highlightSearchResults && m_performedNewScroll)
        highlightOccurrencesInMaskedVisibleRange();
    return true;
}

bool FileViewSearch::initializeSearchWithPattern(const QString &pattern) {
    if (pattern.isEmpty()) {
        resetSearch();
        return false;
    }
    const TextRange range{0, m_view->textLength()};
    const bool keep = m_regex && range == m_cachedRange && m_regex->options() == m_searchOptions &&
                      m_regex->pattern() == pattern;
    if (!keep) {
        // A long text is read a few lines at a time rather than copied whole.
        const platform::TextView *view = m_view;
        std::unique_ptr<MatchCursor> cursor = MatchCursor::create(
            [view](const auto &take) { view->readTextInPieces(SearchPieceLength, take); }, pattern,
            m_searchOptions);
        if (!cursor) {
            resetSearch();
            return false;
        }
        cursor->setCircular(m_circularSearch);
        m_regex = std::move(cursor);
        m_cachedRange = range;
    }
    if (m_highlightSearchResults) {
        initializePrimaryHighlights();
        if (!keep)
            initializeSecondaryHighlights();
    }
    return true;
}

void FileViewSearch::resetSearch() {
    initializePrimaryHighlights();
    initializeSecondaryHighlights();
    stopTimers();
    m_cachedRange = {0, 0};
    m_regex.reset();
    m_searchIndex = NotFound;
    m_searching = false;
    m_searchVisibleRange = false;
}

qsizetype FileViewSearch::numberOfMatches() const {
    return m_regex ? m_regex->numberOfMatches() : 0;
}

qsizetype FileViewSearch::indexOfFoundString() const {
    return m_regex ? m_regex->currentIndex() : NotFound;
}

TextRange FileViewSearch::rangeOfFoundString() const {
    if (!m_regex)
        return {NotFound, 0};
    return toTextRange(m_regex->currentRange(), m_cachedRange.location);
}

// ---- Highlights ----

void FileViewSearch::highlightOccurrencesInMaskedVisibleRange() {
    if (!m_view || !m_regex || !m_searching)
        return;
    if (m_performedNewScroll) {
        const TextRange visible = visibleRange();
        const qsizetype start = std::max(visible.location, m_cachedRange.location);
        const qsizetype end = std::min(visible.end(), m_cachedRange.end());
        bool added = false;
        if (end >= start) {
            const QList<MatchRange> matches =
                m_regex->matchesInRange({start - m_cachedRange.location, end - start});
            for (const MatchRange &match : matches) {
                const TextRange range = toTextRange(match, m_cachedRange.location);
                if (m_highlightsByRange.contains(range.location))
                    continue;
                m_highlightsByRange.insert(range.location, {range, rectsForRange(range)});
                added = true;
            }
        }
        if (added && m_maxHighlightedMatches >= 0 &&
            m_highlightsByRange.size() > m_maxHighlightedMatches)
            removeHighlightsTooFarFromRange(visible);
        if (m_searchVisibleRange)
            m_searchIndex = visible.location;
    }
    setPrimaryHighlightAtRange(rangeOfFoundString());
    m_view->setNeedsDisplay();
}

void FileViewSearch::initializePrimaryHighlights() {
    m_primaryLocation = NotFound;
}

void FileViewSearch::initializeSecondaryHighlights() {
    const bool had = !m_highlightsByRange.isEmpty();
    m_highlightsByRange.clear();
    m_primaryLocation = NotFound;
    m_performedNewScroll = true;
    if (had && m_view)
        m_view->setNeedsDisplay();
}

void FileViewSearch::setPrimaryHighlightAtRange(TextRange range) {
    initializePrimaryHighlights();
    const auto it = m_highlightsByRange.constFind(range.location);
    if (range.location != NotFound && it != m_highlightsByRange.cend() && it->range == range)
        m_primaryLocation = range.location;
}

void FileViewSearch::removeHighlightsTooFarFromRange(TextRange visible) {
    const qsizetype start = std::max<qsizetype>(0, visible.location - visible.length);
    const qsizetype end = start + 3 * visible.length;
    const qsizetype current = rangeOfFoundString().location;
    for (auto it = m_highlightsByRange.begin(); it != m_highlightsByRange.end();) {
        const qsizetype location = it.key();
        if ((location < start || location > end) && location != current)
            it = m_highlightsByRange.erase(it);
        else
            ++it;
    }
}

QList<QRectF> FileViewSearch::rectsForRange(TextRange range) const {
    return TextRangeRects::selectionRects(*m_view, range);
}

void FileViewSearch::recomputeRectsIfLayoutChanged() {
    if (!m_rectsStale)
        return;
    m_rectsStale = false;
    for (Highlight &highlight : m_highlightsByRange)
        highlight.rects = rectsForRange(highlight.range);
    // Finding them lays nothing out anew; what the layout announced meanwhile is done.
    m_rectsStale = false;
}

void FileViewSearch::drawHighlights(QPainter &painter, const QRectF &visibleRect) {
    if (m_highlightsByRange.isEmpty())
        return;
    recomputeRectsIfLayoutChanged();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (const Highlight &highlight : std::as_const(m_highlightsByRange)) {
        const bool primary = highlight.range.location == m_primaryLocation;
        painter.setBrush(primary ? m_primaryColor : m_secondaryColor);
        for (const QRectF &rect : highlight.rects) {
            if (!rect.intersects(visibleRect))
                continue;
            const double radius =
                m_highlightCornerRadius >= 0 ? m_highlightCornerRadius : 0.2 * rect.height();
            painter.drawRoundedRect(rect, radius, radius);
        }
    }
    painter.restore();
}

QList<TextRange> FileViewSearch::highlightedRanges() const {
    QList<TextRange> ranges;
    for (const Highlight &highlight : m_highlightsByRange)
        ranges.append(highlight.range);
    return ranges;
}

QList<QRectF> FileViewSearch::highlightRects(TextRange range) const {
    const auto it = m_highlightsByRange.constFind(range.location);
    return it == m_highlightsByRange.cend() ? QList<QRectF>() : it->rects;
}

QList<QRectF> FileViewSearch::primaryHighlightRects() const {
    const auto it = m_highlightsByRange.constFind(m_primaryLocation);
    return m_primaryLocation == NotFound || it == m_highlightsByRange.cend() ? QList<QRectF>()
                                                                             : it->rects;
}

// ---- Geometry and scrolling ----

QMarginsF FileViewSearch::totalContentInset() const {
    return m_view->model()->contentInset() + m_view->textContainerInset();
}

QRectF FileViewSearch::visibleRectConsideringInsets(bool considerInsets) const {
    const QRectF visible = m_view->visibleContentRect();
    return considerInsets ? visible.marginsRemoved(totalContentInset()) : visible;
}

TextRange FileViewSearch::visibleRange() const {
    const QRectF visible = visibleRectConsideringInsets(true);
    const double offsetY = m_view->contentOffset().y();
    const qsizetype start =
        m_view->positionForPoint(QPointF(visible.left(), visible.top() - offsetY));
    const qsizetype end =
        m_view->positionForPoint(QPointF(visible.right(), visible.bottom() - offsetY));
    return {start, std::max<qsizetype>(0, end - start)};
}

void FileViewSearch::scrollRangeToVisible(TextRange range, bool animated) {
    const QList<QRectF> rects = rectsForRange(range);
    if (rects.isEmpty())
        return;
    scrollRectToVisible(rects.constFirst(), animated);
}

void FileViewSearch::scrollRectToVisible(const QRectF &rect, bool animated) {
    const QRectF visible = visibleRectConsideringInsets(true);
    const double top = totalContentInset().top();
    const double band = 1.5 * rect.height();
    double y = 0;
    QRectF comfort = visible;
    switch (m_scrollPosition) {
    case Top:
        y = rect.y() - top;
        comfort.setHeight(band);
        break;
    case Middle:
        y = rect.y() - top - (visible.height() - rect.height()) / 2;
        comfort = QRectF(visible.left(), visible.center().y() - band / 2, visible.width(), band);
        break;
    case Bottom:
        y = rect.y() - top - (visible.height() - rect.height());
        comfort.setTop(visible.bottom() - band);
        break;
    default:
        y = rect.y() >= visible.y() ? rect.y() - top - (visible.height() - rect.height())
                                    : rect.y() - top;
        break;
    }
    const bool inside = rect.top() >= comfort.top() && rect.bottom() <= comfort.bottom();
    if (!inside)
        scrollToY(y, animated);
}

void FileViewSearch::scrollToY(double y, bool animated) {
    const platform::ScrollModel *model = m_view->model();
    const double clamped = std::clamp(y, model->minimumOffsetY(), model->maximumOffsetY());
    m_view->setContentOffset(QPointF(m_view->contentOffset().x(), clamped), animated);
}

// ---- Scrolling, resizing, editing ----

void FileViewSearch::contentOffsetChanged() {
    if (!m_highlightSearchResults || !m_view)
        return;
    m_performedNewScroll = true;
    if (!m_searchVisibleRange && !m_scrollingToMatch && m_view->model()->isDragging())
        m_searchVisibleRange = true;
    if (m_searching && m_scrollAutoRefreshDelay > 0 && !m_autoRefreshTimer.isActive()) {
        m_autoRefreshTimer.start(int(m_scrollAutoRefreshDelay * 1000));
    }
    m_scrollEndTimer.start();
}

void FileViewSearch::scrollEnded() {
    highlightOccurrencesInMaskedVisibleRange();
    m_autoRefreshTimer.stop();
    m_performedNewScroll = false;
}

void FileViewSearch::frameChanged() {
    if (m_highlightsByRange.isEmpty())
        return;
    m_frameChangeTimer.start();
}

void FileViewSearch::stopTimers() {
    m_autoRefreshTimer.stop();
    m_scrollEndTimer.stop();
    m_frameChangeTimer.stop();
}

void FileViewSearch::textChanged() {
    if (m_regex || !m_highlightsByRange.isEmpty() || m_searching)
        resetSearch();
}

bool FileViewSearch::eventFilter(QObject *watched, QEvent *event) {
    if (m_view && watched == m_view && event->type() == QEvent::Resize) {
        frameChanged();
    } else if (m_view && watched == m_view->textEdit() && event->type() == QEvent::FocusIn) {
        // Clicking into the text to edit it ends the search; coming back to the window or
        // closing a menu does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            m_view->isEditable())
            resetSearch();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace editor
