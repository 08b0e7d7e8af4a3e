#pragma once

#include "components/snippets/Snippet.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

namespace snippets {

// The snippets arranged for expansion as one types. When a delimiter is typed, the abbreviation
// that ends at the caret is found with one hash lookup per word boundary inside the last word, so
// a keystroke costs the same whatever the number of snippets.
//
// An abbreviation expands only where it begins a word: at the start of the text, after white
// space, or where the character before it or its own first character is no word character
// (word characters are letters, digits, marks and the joiners ' ’ _ - ‐). So "sig" expands in
// "(sig" but not in "design" or "re-sig", and ";sig" expands in "x;sig". Where several
// abbreviations end at the caret the longest wins. A delimiter that carries on a longer
// abbreviation (the "." of "addr.work" after "addr") expands nothing.
//
// Case follows each snippet's rule: a case-sensitive abbreviation matches only as written; one
// that ignores or adapts to case matches any case variant, an exact match of another snippet
// taking precedence. Of two such abbreviations that differ only in case the first in sort order
// wins.
class SnippetIndex {
public:
    struct Expansion {
        // The abbreviation's length as it stands just before the caret.
        qsizetype abbreviationLength = 0;
        QString text;
    };

    SnippetIndex() = default;
    // Abbreviations that cannot be typed as one word (empty, too long, with white space) are left
    // out.
    explicit SnippetIndex(const QMap<QString, Snippet> &snippets);

    bool isEmpty() const { return m_exact.isEmpty(); }
    qsizetype size() const { return m_exact.size(); }
    // How many characters before the caret expansionFor() needs at most: the longest abbreviation
    // (decomposed) and the character before it.
    qsizetype contextLength() const { return m_longest + 1; }

    // The expansion due when delimiter is typed after textBeforeCaret. The text may be cut to its
    // last contextLength() characters; when it is shorter it counts as the whole text.
    std::optional<Expansion> expansionFor(QStringView textBeforeCaret, QStringView delimiter) const;

    // Whether typing text (one character) ends a word: white space, a line break, punctuation.
    static bool isDelimiter(QStringView text);
    static bool isWordCharacter(char32_t character);

private:
    struct Entry {
        QString abbreviation;
        Snippet snippet;
    };

    void addDelimitedPrefixes(const QString &abbreviation, bool folded);
    bool beginsWord(QStringView text, qsizetype position) const;
    const Entry *find(const QString &typed) const;
    bool carriesOnLongerAbbreviation(const QString &typed, QStringView delimiter) const;
    static QString expansionText(const QString &typed, const Entry &entry);

    QHash<QString, Entry> m_exact;
    // By case-folded abbreviation: the snippets that ignore or adapt to case.
    QHash<QString, Entry> m_folded;
    // The beginnings of abbreviations up to and including a delimiter inside them ("addr." of
    // "addr.work"), as written and case-folded.
    QSet<QString> m_delimitedPrefixes;
    QSet<QString> m_foldedDelimitedPrefixes;
    qsizetype m_longest = 0;
};

} // namespace snippets
