#include "components/matchcursor/MatchCursor.h"

#include <QRegularExpression>

#include <algorithm>

namespace matchcursor {

namespace {

const QString ErrorDomain = QStringLiteral("MatchCursorErrorDomain");

// How much of the text before a piece is searched with it, for patterns that look back.
constexpr qsizetype LookBehindLength = 256;

// Finds the matches of an expression in a text handed over piece by piece. The text not yet
// searched to its end (pending) is searched with what stands before it (context); a match that
// reaches the end of the text so far may go on in the next piece, so the search stops there and
// takes it up again with that piece. Only the last search, which sees the text's true end, takes
// the end as the end.
class PieceSearch {
public:
    PieceSearch(const QRegularExpression &expression, QList<MatchRange> *matches)
        : m_expression(expression)
        , m_matches(matches) {}

    void add(const QString &piece) {
        m_pending += piece;
        m_textLength += piece.size();
        search(QRegularExpression::PartialPreferFirstMatch);
    }
    void finish() { search(QRegularExpression::NormalMatch); }
    qsizetype textLength() const { return m_textLength; }

private:
    void search(QRegularExpression::MatchType type) {
        if (m_pending.isEmpty())
            return;
        // A character is never cut in two: a last unit that opens a pair waits for the next piece.
        const bool holdLast =
            type != QRegularExpression::NormalMatch && m_pending.back().isHighSurrogate();
        const QString subject = m_context + (holdLast ? m_pending.chopped(1) : m_pending);
        const qsizetype offset = m_context.size();
        qsizetype resume = subject.size();
        QRegularExpressionMatchIterator it = m_expression.globalMatch(subject, offset, type);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            if (match.hasPartialMatch()) {
                resume = std::max(match.capturedStart(), offset);
                break;
            }
            if (match.capturedLength() > 0)
                m_matches->append(
                    {m_pendingStart + match.capturedStart() - offset, match.capturedLength()});
        }
        qsizetype contextStart = std::max<qsizetype>(0, resume - LookBehindLength);
        if (contextStart > 0 && subject.at(contextStart).isLowSurrogate())
            --contextStart;
        const QString held = holdLast ? QString(m_pending.back()) : QString();
        m_pendingStart += resume - offset;
        m_context = subject.mid(contextStart, resume - contextStart);
        m_pending = subject.mid(resume) + held;
    }

    const QRegularExpression &m_expression;
    QList<MatchRange> *m_matches;
    QString m_context;
    QString m_pending;
    qsizetype m_pendingStart = 0;
    qsizetype m_textLength = 0;
};

} // namespace

MatchCursor::MatchCursor(const QString &pattern, unsigned options)
    : m_pattern(pattern)
    , m_options(options) {}

std::unique_ptr<MatchCursor> MatchCursor::create(const QString &string, const QString &pattern,
                                                 unsigned options, platform::Error *error) {
    return create([&string](const auto &take) { take(string); }, pattern, options, error);
}

std::unique_ptr<MatchCursor> MatchCursor::create(const TextReader &readText, const QString &pattern,
                                                 unsigned options, platform::Error *error) {
    QRegularExpression::PatternOptions patternOptions = QRegularExpression::NoPatternOption;
    if (options & CaseInsensitive)
        patternOptions |= QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression expression(pattern, patternOptions);
    if (!expression.isValid()) {
        if (error)
            *error = platform::Error(ErrorDomain, 2048,
                                     QStringLiteral("The pattern \"%1\" is not valid: %2")
                                         .arg(pattern, expression.errorString()));
        return nullptr;
    }
    std::unique_ptr<MatchCursor> cursor(new MatchCursor(pattern, options));
    PieceSearch search(expression, &cursor->m_matches);
    readText([&search](const QString &piece) { search.add(piece); });
    search.finish();
    cursor->m_textLength = search.textLength();
    cursor->m_matches.squeeze();
    return cursor;
}

MatchRange MatchCursor::currentRange() const {
    return m_current == MatchRange::NotFound ? MatchRange() : m_matches.at(m_current);
}

MatchRange MatchCursor::select(qsizetype index) {
    if (index < 0 || index >= m_matches.size()) {
        m_current = MatchRange::NotFound;
        return {};
    }
    m_current = index;
    return m_matches.at(index);
}

MatchRange MatchCursor::nextMatch() {
    if (m_current == MatchRange::NotFound)
        return select(0);
    if (m_current + 1 < m_matches.size())
        return select(m_current + 1);
    return select(m_circular ? 0 : MatchRange::NotFound);
}

MatchRange MatchCursor::previousMatch() {
    if (m_current == MatchRange::NotFound)
        return select(m_matches.size() - 1);
    if (m_current > 0)
        return select(m_current - 1);
    return select(m_circular ? m_matches.size() - 1 : MatchRange::NotFound);
}

qsizetype MatchCursor::lowerBound(qsizetype location) const {
    const auto it = std::lower_bound(
        m_matches.cbegin(), m_matches.cend(), location,
        [](const MatchRange &match, qsizetype value) { return match.location < value; });
    return it - m_matches.cbegin();
}

std::pair<qsizetype, qsizetype> MatchCursor::indexesInRange(MatchRange range) const {
    if (!range.isFound() || range.length < 0)
        return {0, 0};
    const qsizetype first = lowerBound(range.location);
    // Matches do not overlap, so their ends grow with their starts.
    qsizetype last = first;
    const auto it = std::upper_bound(
        m_matches.cbegin() + first, m_matches.cend(), range.end(),
        [](qsizetype value, const MatchRange &match) { return value < match.end(); });
    last = it - m_matches.cbegin();
    return {first, std::max(first, last)};
}

MatchRange MatchCursor::firstMatchInRange(MatchRange range) {
    const auto [first, last] = indexesInRange(range);
    return select(first < last ? first : MatchRange::NotFound);
}

MatchRange MatchCursor::lastMatchInRange(MatchRange range) {
    const auto [first, last] = indexesInRange(range);
    return select(first < last ? last - 1 : MatchRange::NotFound);
}

QList<MatchRange> MatchCursor::matchesInRange(MatchRange range) const {
    const auto [first, last] = indexesInRange(range);
    return m_matches.mid(first, last - first);
}

MatchRange MatchCursor::spanOfMatchLocations() const {
    if (m_matches.isEmpty())
        return {};
    const qsizetype start = m_matches.constFirst().location;
    return {start, m_matches.constLast().location - start};
}

} // namespace matchcursor
