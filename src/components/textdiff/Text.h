#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace textdiff {

// Everything inside the library works on whole characters, so no change ever splits one.
// Texts are held either as UTF-16 code units, when they contain no surrogates (each unit is then
// a whole character), or as Unicode code points. Positions and lengths count characters.
template <typename Char>
using BasicText = std::basic_string<Char>;
template <typename Char>
using BasicTextView = std::basic_string_view<Char>;

using Text = BasicText<char32_t>;
using TextView = BasicTextView<char32_t>;
using NarrowText = BasicText<char16_t>;
using NarrowTextView = BasicTextView<char16_t>;
using Index = std::ptrdiff_t;

inline Index length(NarrowTextView text) {
    return static_cast<Index>(text.size());
}
inline Index length(TextView text) {
    return static_cast<Index>(text.size());
}

// Code points of a QString; an unpaired surrogate becomes U+FFFD.
Text toText(const QString &string);
// Appends the code points of a QString to `text`.
void appendText(Text &text, const QString &string);
QString toQString(TextView text);
QString toQString(NarrowTextView text);

// A text being built or edited: a QString for UTF-16 units, so that it is handed out without
// another copy.
template <typename Char>
using BasicTextBuffer =
    std::conditional_t<std::is_same_v<Char, char16_t>, QString, BasicText<Char>>;
inline QString toQString(const QString &text) {
    return text;
}
void appendTo(QString &buffer, NarrowTextView text);
// Appends `text` when none of its units is half of a surrogate pair, checking them as it copies;
// otherwise leaves `buffer` as it was and returns false.
bool appendUnits(QString &buffer, NarrowTextView text);
void appendTo(Text &buffer, TextView text);
// Replaces `count` characters of `buffer` from `position` with `with`.
void replaceIn(QString &buffer, Index position, Index count, NarrowTextView with);
void replaceIn(Text &buffer, Index position, Index count, TextView with);
char16_t *bufferData(QString &buffer);
char32_t *bufferData(Text &buffer);

// Whether a string holds any half of a surrogate pair; without any, its UTF-16 units are its
// characters.
bool hasSurrogates(const QString &string);
bool hasSurrogates(NarrowTextView text);
// Whether any character lies beyond the Basic Multilingual Plane.
bool hasWideCharacters(TextView text);
// The UTF-16 units of a string without surrogates, in place.
NarrowTextView narrowView(const QString &string);

// Length of the common start and end of two texts.
Index commonPrefix(NarrowTextView a, NarrowTextView b);
Index commonPrefix(TextView a, TextView b);
Index commonSuffix(NarrowTextView a, NarrowTextView b);
Index commonSuffix(TextView a, TextView b);
// The lengths of the common start of two texts and of their common end within what follows it.
struct CommonEnds {
    Index prefix = 0;
    Index suffix = 0;
};
// The common ends of two strings of UTF-16 units, measured while checking that neither holds
// any half of a surrogate pair: nothing when one does. The text in common is read once for both.
std::optional<CommonEnds> commonEndsWithoutSurrogates(NarrowTextView a, NarrowTextView b);
// Length of the longest end of `a` that is also the start of `b`.
Index commonOverlap(NarrowTextView a, NarrowTextView b);
Index commonOverlap(TextView a, TextView b);

// First occurrence of `needle` starting at or after `from`, or -1 (linear in the worst case).
Index find(NarrowTextView haystack, NarrowTextView needle, Index from = 0);
Index find(TextView haystack, TextView needle, Index from = 0);
// First `c` at or after `from`, or -1.
Index findCharacter(NarrowTextView text, char16_t c, Index from = 0);
Index findCharacter(TextView text, char32_t c, Index from = 0);
// Last occurrence of `needle` starting at or after `from`, or -1.
Index findLast(NarrowTextView haystack, NarrowTextView needle, Index from = 0);
Index findLast(TextView haystack, TextView needle, Index from = 0);

} // namespace textdiff
