#include "components/textdiff/Text.h"

#include <algorithm>
#include <vector>

namespace textdiff {

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

// Knuth-Morris-Pratt failure table: for each prefix length, the length of its longest proper
// border.
std::vector<Index> borderTable(TextView pattern) {
    std::vector<Index> border(pattern.size() + 1, 0);
    Index k = 0;
    for (std::size_t i = 1; i < pattern.size(); ++i) {
        while (k > 0 && pattern[i] != pattern[static_cast<std::size_t>(k)])
            k = border[static_cast<std::size_t>(k)];
        if (pattern[i] == pattern[static_cast<std::size_t>(k)])
            ++k;
        border[i + 1] = k;
    }
    return border;
}

Index findLinear(TextView haystack, TextView needle, Index from) {
    const std::vector<Index> border = borderTable(needle);
    const Index m = length(needle);
    Index k = 0;
    for (Index i = from; i < length(haystack); ++i) {
        while (k > 0 &&
               haystack[static_cast<std::size_t>(i)] != needle[static_cast<std::size_t>(k)])
            k = border[static_cast<std::size_t>(k)];
        if (haystack[static_cast<std::size_t>(i)] == needle[static_cast<std::size_t>(k)])
            ++k;
        if (k == m)
            return i - m + 1;
    }
    return -1;
}

// Candidates by the needle's first character, each checked in full; gives up (returns -2) once
// the checks have compared more characters than `budget`, so repetitive texts cannot make it
// quadratic.
Index findByHead(TextView haystack, TextView needle, Index from, Index budget) {
    const char32_t first = needle.front();
    const char32_t *begin = haystack.data();
    const char32_t *last = begin + haystack.size() - needle.size();
    for (const char32_t *p = begin + from; p <= last; ++p) {
        p = std::find(p, last + 1, first);
        if (p > last)
            break;
        const auto mismatch = std::mismatch(needle.begin(), needle.end(), p);
        if (mismatch.first == needle.end())
            return p - begin;
        budget -= mismatch.first - needle.begin() + 1;
        if (budget < 0)
            return -2;
    }
    return -1;
}

// Candidates must match the needle's first and last characters before the rest is compared,
// which rules out nearly every position of ordinary text in one pass.
Index findShort(TextView haystack, TextView needle, Index from) {
    const char32_t first = needle.front();
    const std::size_t lastOffset = needle.size() - 1;
    const char32_t final = needle[lastOffset];
    const char32_t *begin = haystack.data();
    const char32_t *last = begin + haystack.size() - needle.size();
    for (const char32_t *p = begin + from; p <= last; ++p) {
        if (p[0] != first || p[lastOffset] != final)
            continue;
        std::size_t i = 1;
        while (i < lastOffset && p[i] == needle[i])
            ++i;
        if (i >= lastOffset)
            return p - begin;
    }
    return -1;
}

} // namespace

Text toText(const QString &string) {
    const qsizetype size = string.size();
    Text text(static_cast<std::size_t>(size), U'\0');
    const char16_t *units = reinterpret_cast<const char16_t *>(string.constData());
    char32_t *out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        if (!QChar::isSurrogate(unit)) {
            *out++ = unit;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size &&
                   QChar::isLowSurrogate(units[i + 1])) {
            *out++ = QChar::surrogateToUcs4(unit, units[i + 1]);
            ++i;
        } else {
            *out++ = ReplacementCharacter;
        }
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
    return text;
}

QString toQString(TextView text) {
    qsizetype units = static_cast<qsizetype>(text.size());
    for (char32_t c : text)
        units += c > 0xFFFF;
    QString string(units, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(string.data());
    for (char32_t c : text) {
        if (c <= 0xFFFF) {
            *out++ = static_cast<char16_t>(c);
        } else {
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
        }
    }
    return string;
}

Index commonPrefix(TextView a, TextView b) {
    const auto limit = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < limit && a[i] == b[i])
        ++i;
    return static_cast<Index>(i);
}

Index commonSuffix(TextView a, TextView b) {
    const auto limit = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < limit && a[a.size() - 1 - i] == b[b.size() - 1 - i])
        ++i;
    return static_cast<Index>(i);
}

Index commonOverlap(TextView a, TextView b) {
    const auto limit = std::min(a.size(), b.size());
    if (limit == 0)
        return 0;
    const TextView tail = a.substr(a.size() - limit);
    const TextView head = b.substr(0, limit);
    if (tail == head)
        return static_cast<Index>(limit);
    // Run the matcher for `head` over `tail`: the state at the end is the longest prefix of
    // `head` that ends `tail`.
    const std::vector<Index> border = borderTable(head);
    Index k = 0;
    for (char32_t c : tail) {
        while (k > 0 && (k == length(head) || c != head[static_cast<std::size_t>(k)]))
            k = border[static_cast<std::size_t>(k)];
        if (c == head[static_cast<std::size_t>(k)])
            ++k;
    }
    return k;
}

Index find(TextView haystack, TextView needle, Index from) {
    from = std::max<Index>(from, 0);
    if (from > length(haystack))
        return -1;
    if (needle.empty())
        return from;
    if (length(needle) > length(haystack) - from)
        return -1;
    if (needle.size() <= 64)
        return findShort(haystack, needle, from);
    const Index found = findByHead(haystack, needle, from, 4 * (length(haystack) + length(needle)));
    return found != -2 ? found : findLinear(haystack, needle, from);
}

Index findLast(TextView haystack, TextView needle, Index from) {
    from = std::max<Index>(from, 0);
    if (from > length(haystack))
        return -1;
    if (needle.empty())
        return length(haystack);
    for (Index p = length(haystack) - length(needle); p >= from; --p) {
        if (haystack[static_cast<std::size_t>(p)] == needle.front() &&
            haystack.substr(static_cast<std::size_t>(p), needle.size()) == needle)
            return p;
    }
    return -1;
}

} // namespace textdiff
