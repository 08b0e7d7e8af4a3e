#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace textdiff {

// Everything inside the library works on Unicode code points, so no change ever splits a
// character. Positions and lengths count code points.
using Text = std::u32string;
using TextView = std::u32string_view;
using Index = std::ptrdiff_t;

inline Index length(TextView text) {
    return static_cast<Index>(text.size());
}

// Code points of a QString; an unpaired surrogate becomes U+FFFD.
Text toText(const QString &string);
// Appends the code points of a QString to `text`.
void appendText(Text &text, const QString &string);
QString toQString(TextView text);

// Length of the common start and end of two texts.
Index commonPrefix(TextView a, TextView b);
Index commonSuffix(TextView a, TextView b);
// Length of the longest end of `a` that is also the start of `b`.
Index commonOverlap(TextView a, TextView b);

// First occurrence of `needle` starting at or after `from`, or -1 (linear in the worst case).
Index find(TextView haystack, TextView needle, Index from = 0);
// First `c` at or after `from`, or -1.
Index findCharacter(TextView text, char32_t c, Index from = 0);
// Last occurrence of `needle` starting at or after `from`, or -1.
Index findLast(TextView haystack, TextView needle, Index from = 0);

} // namespace textdiff
