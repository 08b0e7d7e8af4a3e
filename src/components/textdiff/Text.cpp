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

Index findShort(TextView haystack, TextView needle, Index from) {
    const char32_t first = needle.front();
    const char32_t *begin = haystack.data();
    const char32_t *last = begin + haystack.size() - needle.size();
    const TextView rest = needle.substr(1);
    for (const char32_t *p = begin + from; p <= last; ++p) {
        if (*p != first)
            continue;
        if (std::equal(rest.begin(), rest.end(), p + 1))
            return p - begin;
    }
    return -1;
}

} // namespace

Text toText(const QString &string) {
    Text text;
    text.reserve(static_cast<std::size_t>(string.size()));
    const QChar *chars = string.constData();
    const qsizetype size = string.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = chars[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size && chars[i + 1].isLowSurrogate()) {
            text.push_back(QChar::surrogateToUcs4(unit, chars[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            text.push_back(ReplacementCharacter);
        } else {
            text.push_back(unit);
        }
    }
    return text;
}

QString toQString(TextView text) {
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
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
    return findLinear(haystack, needle, from);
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
