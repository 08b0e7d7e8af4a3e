#include "components/matchcursor/MatchCursor.h"

#include <QRegularExpression>

#include <algorithm>

namespace matchcursor {

namespace {

const QString ErrorDomain = QStringLiteral("MatchCursorErrorDomain");

} // namespace

MatchCursor::MatchCursor(const QString &string, const QString &pattern, unsigned options)
    : m_string(string)
    , m_pattern(pattern)
    , m_options(options) {}

std::unique_ptr<MatchCursor> MatchCursor::create(const QString &string, const QString &pattern,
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
    std::unique_ptr<MatchCursor> cursor(new MatchCursor(string, pattern, options));
    QRegularExpressionMatchIterator it = expression.globalMatch(cursor->m_string);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype length = match.capturedLength();
        if (length > 0)
            cursor->m_matches.append({match.capturedStart(), length});
    }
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
