#pragma once

#include "platform/Error.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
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

// Every match of a regular expression in a text, listed once when the cursor is made, and a
// current match that stepping moves. Empty matches are left out: they have nothing to show.
//
// The text may be read in pieces, so that a long text is never copied whole: the matches are the
// same as in the text joined. A match that may run on past the end of a piece is looked for again
// with the next piece added, and each piece is searched with a little of the text before it, so
// that what a pattern looks back at is there.
class MatchCursor {
public:
    enum Option : unsigned {
        CaseInsensitive = 1,
    };

    // Hands each piece of a text to take, in order; the pieces joined are the text.
    using TextReader = std::function<void(const std::function<void(const QString &piece)> &take)>;

    // The cursor over string, or none with error for a pattern that does not compile.
    static std::unique_ptr<MatchCursor> create(const QString &string, const QString &pattern,
                                               unsigned options, platform::Error *error = nullptr);
    // The cursor over the text that readText reads, or none with error.
    static std::unique_ptr<MatchCursor> create(const TextReader &readText, const QString &pattern,
                                               unsigned options, platform::Error *error = nullptr);

    // The length of the searched text in UTF-16 units.
    qsizetype textLength() const { return m_textLength; }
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
    MatchCursor(const QString &pattern, unsigned options);
    // Index of the first match starting at or after location.
    qsizetype lowerBound(qsizetype location) const;
    // First and one-past-last index of the matches wholly inside range.
    std::pair<qsizetype, qsizetype> indexesInRange(MatchRange range) const;
    MatchRange select(qsizetype index);

    qsizetype m_textLength = 0;
    QString m_pattern;
    unsigned m_options;
    bool m_circular = false;
    QList<MatchRange> m_matches;
    qsizetype m_current = MatchRange::NotFound;
};

} // namespace matchcursor
