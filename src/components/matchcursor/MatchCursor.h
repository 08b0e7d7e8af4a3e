#pragma once

#include "platform/Error.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace matchcursor {

// A range of the searched string in UTF-16 units. location is NotFound when there is none.
struct MatchRange {
    static constexpr qsizetype NotFound = -1;

    qsizetype location = NotFound;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool isFound() const { return location != NotFound; }
    bool operator==(const MatchRange &other) const = default;
};

// Every match of a regular expression in a string, listed once when the cursor is made, and a
// current match that stepping moves. Empty matches are left out: they have nothing to show.
class MatchCursor {
public:
    enum Option : unsigned {
        CaseInsensitive = 1,
    };

    // The cursor over string, or none with error for a pattern that does not compile.
    static std::unique_ptr<MatchCursor> create(const QString &string, const QString &pattern,
                                               unsigned options, platform::Error *error = nullptr);

    QString string() const { return m_string; }
    QString pattern() const { return m_pattern; }
    unsigned options() const { return m_options; }
    bool isCircular() const { return m_circular; }
    void setCircular(bool circular) { m_circular = circular; }

    qsizetype numberOfMatches() const { return m_matches.size(); }
    const QList<MatchRange> &matches() const { return m_matches; }
    // The index of the current match, or NotFound.
    qsizetype currentIndex() const { return m_current; }
    MatchRange currentRange() const;

    // Each of these makes what it returns the current match (none when it returns none).
    // The first match when there is no current one; after the last, the first when circular.
    MatchRange nextMatch();
    // The last match when there is no current one; before the first, the last when circular.
    MatchRange previousMatch();
    MatchRange firstMatchInRange(MatchRange range);
    MatchRange lastMatchInRange(MatchRange range);

    // The matches lying wholly inside range, in order.
    QList<MatchRange> matchesInRange(MatchRange range) const;
    // From the first match's location to the last match's (none without matches).
    MatchRange spanOfMatchLocations() const;

private:
    MatchCursor(const QString &string, const QString &pattern, unsigned options);
    // Index of the first match starting at or after location.
    qsizetype lowerBound(qsizetype location) const;
    // First and one-past-last index of the matches wholly inside range.
    std::pair<qsizetype, qsizetype> indexesInRange(MatchRange range) const;
    MatchRange select(qsizetype index);

    QString m_string;
    QString m_pattern;
    unsigned m_options;
    bool m_circular = false;
    QList<MatchRange> m_matches;
    qsizetype m_current = MatchRange::NotFound;
};

} // namespace matchcursor
