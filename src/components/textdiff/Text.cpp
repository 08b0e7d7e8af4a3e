#include "components/textdiff/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <limits>
#include <vector>

namespace textdiff {

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

// The loops that test every character of a text are built twice, once for AVX2, and the
// processor's best is chosen when the library is loaded: they run about half again as fast.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define TEXTDIFF_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef TEXTDIFF_WIDE_VECTORS
#define TEXTDIFF_WIDE_VECTORS
#endif

// glibc's wide-character routines are vectorised; on Linux wchar_t holds code points just as
// char32_t does.
static_assert(sizeof(wchar_t) == sizeof(char32_t));

// Whether a UTF-16 unit is half of a surrogate pair (or an unpaired half).
bool isSurrogate(char16_t unit) {
    return (unit & 0xF800) == 0xD800;
}

// Pointer to the first `c` in [begin, end), or `end`.
const char32_t *scanFor(const char32_t *begin, const char32_t *end, char32_t c) {
    if (begin >= end)
        return end;
    const wchar_t *found =
        std::wmemchr(reinterpret_cast<const wchar_t *>(begin), static_cast<wchar_t>(c),
                     static_cast<std::size_t>(end - begin));
    return found ? reinterpret_cast<const char32_t *>(found) : end;
}

// The same for UTF-16 units: blocks are tested without early exit (so the test vectorises), then
// the block that holds `c` is searched.
TEXTDIFF_WIDE_VECTORS
const char16_t *scanFor(const char16_t *begin, const char16_t *end, char16_t c) {
    constexpr std::ptrdiff_t Block = 32;
    while (end - begin >= Block) {
        // Sixteen-bit flags keep the vectorised loop in sixteen-bit lanes.
        std::uint16_t found = 0;
        for (std::ptrdiff_t i = 0; i < Block; ++i)
            found |= std::uint16_t(begin[i] == c);
        if (found != 0)
            break;
        begin += Block;
    }
    while (begin < end && *begin != c)
        ++begin;
    return begin;
}

// Whether any UTF-16 unit in [begin, end) is half of a surrogate pair (or an unpaired half);
// written without early exit so that it vectorises.
TEXTDIFF_WIDE_VECTORS
bool anySurrogate(const char16_t *begin, const char16_t *end) {
    constexpr std::ptrdiff_t Chunk = 2048;
    while (begin < end) {
        const std::ptrdiff_t count = std::min(Chunk, end - begin);
        // Sixteen-bit flags keep the vectorised loop in sixteen-bit lanes.
        std::uint16_t found = 0;
        for (std::ptrdiff_t i = 0; i < count; ++i)
            found |= std::uint16_t(isSurrogate(begin[i]));
        if (found != 0)
            return true;
        begin += count;
    }
    return false;
}

// Copies `count` units to `out` and tells whether they held no half of a surrogate pair (the
// copy may stop early when they do). Chunks are copied and tested without early exit, so that
// the loop vectorises.
TEXTDIFF_WIDE_VECTORS
bool copyUnlessSurrogate(char16_t *out, const char16_t *in, std::size_t count) {
    constexpr std::size_t Chunk = 2048;
    for (std::size_t from = 0; from < count; from += Chunk) {
        const std::size_t end = std::min(Chunk, count - from) + from;
        std::uint16_t found = 0;
        for (std::size_t i = from; i < end; ++i) {
            out[i] = in[i];
            found |= std::uint16_t(isSurrogate(in[i]));
        }
        if (found != 0)
            return false;
    }
    return true;
}

// Characters compared at a time, without early exit (so that the comparison vectorises), when
// looking for the end of a common run.
constexpr std::size_t CompareBlock = 64;

// Flags as wide as the characters keep a vectorised loop in their lanes.
template <typename Char>
using LaneFlags = std::conditional_t<sizeof(Char) == 2, std::uint16_t, std::uint32_t>;

// What a comparison of common runs notes of the characters of `a` it reads: nothing, or
// whether any is half of a surrogate pair.
struct NoteNothing {
    template <typename Char>
    LaneFlags<Char> operator()(Char) const {
        return 0;
    }
};
struct NoteSurrogates {
    std::uint16_t operator()(char16_t unit) const { return isSurrogate(unit); }
};

// Whether the CompareBlock characters from `a` and `b` differ anywhere or `note` flags any of
// `a`: one test for the two, as both are rare (the block is then looked at again to tell which).
// Always inlined, so that it is built for the vector width of its caller.
template <typename Char, typename Note>
[[gnu::always_inline]] inline bool differsOrNoted(const Char *a, const Char *b, Note note) {
    LaneFlags<Char> seen = 0;
    for (std::size_t j = 0; j < CompareBlock; ++j)
        seen |= LaneFlags<Char>(a[j] ^ b[j]) | note(a[j]);
    return seen != 0;
}

// How many of the first `limit` characters of `a` and `b` are the same. With `noted`, also
// whether `note` flagged any character of `a` it read (the common ones among them).
template <typename Char, typename Note = NoteNothing>
TEXTDIFF_WIDE_VECTORS std::size_t sameAtStart(const Char *a, const Char *b, std::size_t limit,
                                              Note note = {}, bool *noted = nullptr) {
    LaneFlags<Char> flags = 0;
    std::size_t i = 0;
    for (; i + CompareBlock <= limit; i += CompareBlock) {
        if (!differsOrNoted(a + i, b + i, note))
            continue;
        LaneFlags<Char> differ = 0;
        for (std::size_t j = i; j < i + CompareBlock; ++j) {
            differ |= LaneFlags<Char>(a[j] ^ b[j]);
            flags |= note(a[j]);
        }
        if (differ != 0)
            break;
    }
    for (; i < limit && a[i] == b[i]; ++i)
        flags |= note(a[i]);
    if (noted)
        *noted = flags != 0;
    return i;
}

// How many of the last `limit` characters before `aEnd` and `bEnd` are the same; `note` and
// `noted` as for sameAtStart.
template <typename Char, typename Note = NoteNothing>
TEXTDIFF_WIDE_VECTORS std::size_t sameAtEnd(const Char *aEnd, const Char *bEnd, std::size_t limit,
                                            Note note = {}, bool *noted = nullptr) {
    LaneFlags<Char> flags = 0;
    std::size_t i = 0;
    for (; i + CompareBlock <= limit; i += CompareBlock) {
        const Char *a = aEnd - i - CompareBlock;
        const Char *b = bEnd - i - CompareBlock;
        if (!differsOrNoted(a, b, note))
            continue;
        LaneFlags<Char> differ = 0;
        for (std::size_t j = 0; j < CompareBlock; ++j) {
            differ |= LaneFlags<Char>(a[j] ^ b[j]);
            flags |= note(a[j]);
        }
        if (differ != 0)
            break;
    }
    for (; i < limit && aEnd[-1 - static_cast<Index>(i)] == bEnd[-1 - static_cast<Index>(i)]; ++i)
        flags |= note(aEnd[-1 - static_cast<Index>(i)]);
    if (noted)
        *noted = flags != 0;
    return i;
}

template <typename Char>
Index prefixOf(BasicTextView<Char> a, BasicTextView<Char> b) {
    return static_cast<Index>(sameAtStart(a.data(), b.data(), std::min(a.size(), b.size())));
}

// Knuth-Morris-Pratt failure table: for each prefix length, the length of its longest proper
// border.
template <typename Char>
std::vector<Index> borderTable(BasicTextView<Char> pattern) {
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

template <typename Char>
Index findLinear(BasicTextView<Char> haystack, BasicTextView<Char> needle, Index from) {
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

// Searches over this many positions, for needles this long, repay the set-up of the skip table
// (with fewer positions than needle characters, checking each position is cheaper); shorter
// needles are found faster by the vectorised filter of findByEnds.
constexpr Index SkipSearchMinimum = 4096;
constexpr std::size_t ShortNeedle = 64;

// Horspool's search keyed by a hash of the last three characters of the window: in ordinary
// text the window jumps ahead by about the distance to the previous occurrence of that trigram
// in the needle. Gives up (returns -2) like findByEnds once the checks exceed `budget`.
template <typename Char>
class TrigramSkipSearch {
public:
    static constexpr std::size_t Gram = 3;

    // `positions`: how many places of the haystack the search may look at.
    TrigramSkipSearch(BasicTextView<Char> needle, Index positions)
        : m_needle(needle) {
        const std::size_t m = needle.size();
        // The table is filled from the last stretch of the needle only, so long needles cost
        // no more to set up than short ones: a trigram that occurs only earlier gets a shorter
        // shift than it could, which is still safe, and in text the shifts of common trigrams
        // are short anyway. Filling costs about as much per character of the stretch as a step
        // of the search, which moves at most the stretch's length: the two balance at about
        // the square root of the positions.
        const auto span = static_cast<std::size_t>(std::clamp<double>(
            std::sqrt(4.0 * static_cast<double>(positions)), MinTableSpan, MaxTableSpan));
        const std::size_t first = m > span + Gram ? m - span - 1 : Gram - 1;
        m_shift.fill(static_cast<std::uint16_t>(m - first));
        // The needle's final trigram keeps the shift of its previous occurrence.
        for (std::size_t end = first; end + 1 < m; ++end)
            m_shift[hash(needle.data() + end + 1 - Gram)] = static_cast<std::uint16_t>(m - 1 - end);
        m_finalHash = hash(needle.data() + m - Gram);
    }

    Index find(BasicTextView<Char> haystack, Index from, Index budget) const {
        const std::size_t m = m_needle.size();
        const Char *begin = haystack.data();
        const Char *last = begin + haystack.size() - m;
        for (const Char *p = begin + from; p <= last;) {
            const std::uint32_t h = hash(p + m - Gram);
            if (h == m_finalHash) {
                const Index same = prefixOf(m_needle, BasicTextView<Char>(p, m));
                if (same == static_cast<Index>(m))
                    return p - begin;
                budget -= same + 1;
                if (budget < 0)
                    return -2;
            }
            p += m_shift[h];
        }
        return -1;
    }

private:
    static constexpr int HashBits = 12;
    static constexpr double MinTableSpan = 64;
    static constexpr double MaxTableSpan = 2048;

    static std::uint32_t hash(const Char *gram) {
        const std::uint32_t h = (std::uint32_t(gram[0]) * 0x9E3779B1u) ^
                                (std::uint32_t(gram[1]) * 0x85EBCA77u) ^
                                (std::uint32_t(gram[2]) * 0xC2B2AE3Du);
        return h >> (32 - HashBits);
    }

    BasicTextView<Char> m_needle;
    // Shifts are at most MaxTableSpan + 1.
    std::array<std::uint16_t, std::size_t(1) << HashBits> m_shift;
    std::uint32_t m_finalHash = 0;
};

// Candidates must match the needle's first, middle and last characters before the rest is
// compared, which rules out nearly every position of ordinary text in one pass; blocks of
// positions are filtered without early exit, so that the filter vectorises. Gives up (returns
// -2) once the checks have compared more characters than `budget`, so repetitive texts cannot
// make it quadratic.
template <typename Char>
TEXTDIFF_WIDE_VECTORS Index findByEnds(BasicTextView<Char> haystack, BasicTextView<Char> needle,
                                       Index from, Index budget) {
    using Flags = LaneFlags<Char>;
    // Blocks are long, so that folding their flags into one costs little per position; a block
    // with a candidate is filtered again in parts, so that few positions are checked one by one.
    constexpr std::ptrdiff_t Block = 64;
    constexpr std::ptrdiff_t Part = 16;
    const Char first = needle.front();
    const std::size_t lastOffset = needle.size() - 1;
    const Char final = needle[lastOffset];
    const std::size_t middleOffset = lastOffset / 2;
    const Char middle = needle[middleOffset];
    const Char *begin = haystack.data();
    const Char *last = begin + haystack.size() - needle.size();
    // Whether any of the `count` positions from `p` passes the filter.
    const auto anyCandidate = [&](const Char *p, std::ptrdiff_t count) {
        Flags candidates = 0;
        for (std::ptrdiff_t i = 0; i < count; ++i)
            candidates |= Flags(p[i] == first) & Flags(p[i + middleOffset] == middle) &
                          Flags(p[i + lastOffset] == final);
        return candidates != 0;
    };
    // 1 where `p` holds the needle, -1 where it does not, 0 once the budget is spent.
    const auto check = [&](const Char *p) {
        if (p[0] != first || p[middleOffset] != middle || p[lastOffset] != final)
            return -1;
        const auto same = static_cast<Index>(sameAtStart(p, needle.data(), needle.size()));
        if (same == length(needle))
            return 1;
        budget -= same + 1;
        return budget < 0 ? 0 : -1;
    };
    const Char *p = begin + from;
    for (; last + 1 - p >= Block; p += Block) {
        if (!anyCandidate(p, Block))
            continue;
        for (const Char *part = p; part < p + Block; part += Part) {
            if (!anyCandidate(part, Part))
                continue;
            for (std::ptrdiff_t i = 0; i < Part; ++i) {
                if (const int found = check(part + i); found >= 0)
                    return found == 1 ? part + i - begin : -2;
            }
        }
    }
    for (; p <= last; ++p) {
        if (const int found = check(p); found >= 0)
            return found == 1 ? p - begin : -2;
    }
    return -1;
}

template <typename Char>
Index findIn(BasicTextView<Char> haystack, BasicTextView<Char> needle, Index from) {
    from = std::max<Index>(from, 0);
    if (from > length(haystack))
        return -1;
    if (needle.empty())
        return from;
    if (length(needle) > length(haystack) - from)
        return -1;
    const Index candidates = length(haystack) - from - length(needle) + 1;
    const Index budget = 4 * (length(haystack) + length(needle));
    // A short needle cannot make the search quadratic.
    if (needle.size() <= ShortNeedle)
        return findByEnds(haystack, needle, from, std::numeric_limits<Index>::max());
    Index found = -2;
    if (candidates >= SkipSearchMinimum && candidates > length(needle))
        found = TrigramSkipSearch<Char>(needle, candidates).find(haystack, from, budget);
    else
        found = findByEnds(haystack, needle, from, budget);
    return found != -2 ? found : findLinear(haystack, needle, from);
}

// Longest end of `tail` that starts `head` (both the same length), found by looking up ever
// longer ends of `tail` in `head`: a few searches for ordinary text. Returns -1 when that takes
// too many rounds (repetitive text), for the linear matcher to take over.
template <typename Char>
Index overlapBySearch(BasicTextView<Char> tail, BasicTextView<Char> head) {
    constexpr int MaxRounds = 8;
    const Index limit = length(tail);
    Index best = 0;
    Index size = 1;
    for (int round = 0; round < MaxRounds; ++round) {
        const Index found = findIn(head, tail.substr(static_cast<std::size_t>(limit - size)), 0);
        if (found == -1)
            return best;
        size += found;
        if (size > limit)
            return best;
        if (found == 0 || tail.substr(static_cast<std::size_t>(limit - size)) ==
                              head.substr(0, static_cast<std::size_t>(size))) {
            best = size;
            ++size;
            if (size > limit)
                return best;
        }
    }
    return -1;
}

template <typename Char>
Index suffixOf(BasicTextView<Char> a, BasicTextView<Char> b) {
    return static_cast<Index>(
        sameAtEnd(a.data() + a.size(), b.data() + b.size(), std::min(a.size(), b.size())));
}

template <typename Char>
Index overlapOf(BasicTextView<Char> a, BasicTextView<Char> b) {
    const auto limit = std::min(a.size(), b.size());
    if (limit == 0)
        return 0;
    const BasicTextView<Char> tail = a.substr(a.size() - limit);
    const BasicTextView<Char> head = b.substr(0, limit);
    if (tail == head)
        return static_cast<Index>(limit);
    const Index quick = overlapBySearch(tail, head);
    if (quick >= 0)
        return quick;
    // Run the matcher for `head` over `tail`: the state at the end is the longest prefix of
    // `head` that ends `tail`.
    const std::vector<Index> border = borderTable(head);
    Index k = 0;
    for (Char c : tail) {
        while (k > 0 && (k == length(head) || c != head[static_cast<std::size_t>(k)]))
            k = border[static_cast<std::size_t>(k)];
        if (c == head[static_cast<std::size_t>(k)])
            ++k;
    }
    return k;
}

template <typename Char>
Index findCharacterIn(BasicTextView<Char> text, Char c, Index from) {
    from = std::max<Index>(from, 0);
    if (from >= length(text))
        return -1;
    const Char *end = text.data() + text.size();
    const Char *found = scanFor(text.data() + from, end, c);
    return found == end ? -1 : found - text.data();
}

template <typename Char>
Index findLastIn(BasicTextView<Char> haystack, BasicTextView<Char> needle, Index from) {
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

} // namespace

void appendText(Text &text, const QString &string) {
    const auto *units = reinterpret_cast<const char16_t *>(string.constData());
    const auto *end = units + string.size();
    text.reserve(text.size() + static_cast<std::size_t>(string.size()));
    // Text without surrogates (nearly all text) is widened a chunk at a time in a vectorised
    // loop and appended, so the buffer is written only once.
    if (!anySurrogate(units, end)) {
        constexpr std::ptrdiff_t Chunk = 512;
        char32_t chunk[Chunk];
        for (const char16_t *from = units; from < end; from += Chunk) {
            const std::ptrdiff_t count = std::min(Chunk, end - from);
            for (std::ptrdiff_t i = 0; i < count; ++i)
                chunk[i] = from[i];
            text.append(chunk, static_cast<std::size_t>(count));
        }
        return;
    }
    for (const char16_t *unit = units; unit < end; ++unit) {
        if (!QChar::isSurrogate(*unit)) {
            text.push_back(*unit);
        } else if (QChar::isHighSurrogate(*unit) && unit + 1 < end &&
                   QChar::isLowSurrogate(unit[1])) {
            text.push_back(QChar::surrogateToUcs4(unit[0], unit[1]));
            ++unit;
        } else {
            text.push_back(ReplacementCharacter);
        }
    }
}

Text toText(const QString &string) {
    Text text;
    appendText(text, string);
    return text;
}

QString toQString(TextView text) {
    const bool bmpOnly = !hasWideCharacters(text);
    if (bmpOnly) {
        QString string(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
        std::transform(text.begin(), text.end(), reinterpret_cast<char16_t *>(string.data()),
                       [](char32_t c) { return static_cast<char16_t>(c); });
        return string;
    }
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

QString toQString(NarrowTextView text) {
    return QString(reinterpret_cast<const QChar *>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

void appendTo(QString &buffer, NarrowTextView text) {
    buffer.append(reinterpret_cast<const QChar *>(text.data()),
                  static_cast<qsizetype>(text.size()));
}

bool appendUnits(QString &buffer, NarrowTextView text) {
    const qsizetype start = buffer.size();
    buffer.resize(start + static_cast<qsizetype>(text.size()));
    if (copyUnlessSurrogate(bufferData(buffer) + start, text.data(), text.size()))
        return true;
    buffer.resize(start);
    return false;
}

void appendTo(Text &buffer, TextView text) {
    buffer.append(text);
}

void replaceIn(QString &buffer, Index position, Index count, NarrowTextView with) {
    buffer.replace(position, count, reinterpret_cast<const QChar *>(with.data()),
                   static_cast<qsizetype>(with.size()));
}

void replaceIn(Text &buffer, Index position, Index count, TextView with) {
    buffer.replace(static_cast<std::size_t>(position), static_cast<std::size_t>(count), with);
}

char16_t *bufferData(QString &buffer) {
    return reinterpret_cast<char16_t *>(buffer.data());
}

char32_t *bufferData(Text &buffer) {
    return buffer.data();
}

std::optional<CommonEnds> commonEndsWithoutSurrogates(NarrowTextView a, NarrowTextView b) {
    bool surrogates = false;
    const std::size_t prefix = sameAtStart(a.data(), b.data(), std::min(a.size(), b.size()),
                                           NoteSurrogates(), &surrogates);
    if (surrogates)
        return std::nullopt;
    a.remove_prefix(prefix);
    b.remove_prefix(prefix);
    const std::size_t suffix =
        sameAtEnd(a.data() + a.size(), b.data() + b.size(), std::min(a.size(), b.size()),
                  NoteSurrogates(), &surrogates);
    a.remove_suffix(suffix);
    b.remove_suffix(suffix);
    if (surrogates || hasSurrogates(a) || hasSurrogates(b))
        return std::nullopt;
    return CommonEnds{static_cast<Index>(prefix), static_cast<Index>(suffix)};
}

bool hasSurrogates(const QString &string) {
    return hasSurrogates(narrowView(string));
}

bool hasSurrogates(NarrowTextView text) {
    return anySurrogate(text.data(), text.data() + text.size());
}

TEXTDIFF_WIDE_VECTORS bool hasWideCharacters(TextView text) {
    constexpr std::size_t Chunk = 1024;
    for (std::size_t start = 0; start < text.size(); start += Chunk) {
        const std::size_t end = std::min(text.size(), start + Chunk);
        unsigned found = 0;
        for (std::size_t i = start; i < end; ++i)
            found |= text[i] > 0xFFFF;
        if (found != 0)
            return true;
    }
    return false;
}

NarrowTextView narrowView(const QString &string) {
    return NarrowTextView(reinterpret_cast<const char16_t *>(string.constData()),
                          static_cast<std::size_t>(string.size()));
}

Index commonPrefix(NarrowTextView a, NarrowTextView b) {
    return prefixOf(a, b);
}
Index commonPrefix(TextView a, TextView b) {
    return prefixOf(a, b);
}
Index commonSuffix(NarrowTextView a, NarrowTextView b) {
    return suffixOf(a, b);
}
Index commonSuffix(TextView a, TextView b) {
    return suffixOf(a, b);
}
Index commonOverlap(NarrowTextView a, NarrowTextView b) {
    return overlapOf(a, b);
}
Index commonOverlap(TextView a, TextView b) {
    return overlapOf(a, b);
}
Index find(NarrowTextView haystack, NarrowTextView needle, Index from) {
    return findIn(haystack, needle, from);
}
Index find(TextView haystack, TextView needle, Index from) {
    return findIn(haystack, needle, from);
}
Index findCharacter(NarrowTextView text, char16_t c, Index from) {
    return findCharacterIn(text, c, from);
}
Index findCharacter(TextView text, char32_t c, Index from) {
    return findCharacterIn(text, c, from);
}
Index findLast(NarrowTextView haystack, NarrowTextView needle, Index from) {
    return findLastIn(haystack, needle, from);
}
Index findLast(TextView haystack, TextView needle, Index from) {
    return findLastIn(haystack, needle, from);
}

} // namespace textdiff
