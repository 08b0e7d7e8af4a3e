#include "components/textdiff/Match.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace textdiff {

namespace {

using Bits = std::uint64_t;

// For each character of the pattern, the bits of the positions where it occurs (the first
// character in the highest bit). Characters beyond ASCII are few in a pattern of at most 64, and
// are looked up in a short list.
template <typename Char>
class Alphabet {
public:
    explicit Alphabet(BasicTextView<Char> pattern) {
        const auto n = pattern.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Bits bit = Bits(1) << (n - i - 1);
            if (pattern[i] < 128) {
                m_ascii[pattern[i]] |= bit;
                continue;
            }
            const auto known = std::find(m_others.begin(), m_others.end(), pattern[i]);
            if (known == m_others.end()) {
                m_others.push_back(pattern[i]);
                m_otherBits.push_back(bit);
            } else {
                m_otherBits[static_cast<std::size_t>(known - m_others.begin())] |= bit;
            }
        }
    }

    Bits operator[](Char c) const {
        if (c < 128)
            return m_ascii[c];
        const auto known = std::find(m_others.begin(), m_others.end(), c);
        return known == m_others.end()
                   ? 0
                   : m_otherBits[static_cast<std::size_t>(known - m_others.begin())];
    }

private:
    Bits m_ascii[128] = {};
    std::vector<Char> m_others;
    std::vector<Bits> m_otherBits;
};

// Two rows of bit vectors of a search over text positions [first, last], the current one and
// the one before it, in one allocation for every row. The rows narrow as the errors grow, so
// each lies within the first (and widest); a row is cleared as it becomes current.
class Rows {
public:
    Rows(Index first, Index last)
        : m_first(first)
        , m_width(std::max<Index>(last - first + 1, 0))
        , m_values(static_cast<std::size_t>(2 * m_width), 0) {}

    // Makes the current row the last one and clears a new current row over [from, to].
    void next(Index from, Index to) {
        m_current = 1 - m_current;
        std::fill(slot(m_current, from), slot(m_current, to) + 1, Bits(0));
    }
    Bits current(Index j) const { return *slot(m_current, j); }
    Bits last(Index j) const { return *slot(1 - m_current, j); }
    void set(Index j, Bits value) { *slot(m_current, j) = value; }

private:
    const Bits *slot(int row, Index j) const {
        Q_ASSERT(j >= m_first && j - m_first < m_width);
        return m_values.data() + row * m_width + (j - m_first);
    }
    Bits *slot(int row, Index j) { return const_cast<Bits *>(std::as_const(*this).slot(row, j)); }

    Index m_first;
    Index m_width;
    std::vector<Bits> m_values;
    int m_current = 1;
};

} // namespace

template <typename Char>
BasicMatcher<Char>::BasicMatcher(const Options &options)
    : m_options(options) {}

template <typename Char>
int BasicMatcher<Char>::maxBits() const {
    return m_options.matchMaxBits >= 1 && m_options.matchMaxBits <= 64 ? m_options.matchMaxBits
                                                                       : 64;
}

template <typename Char>
Index BasicMatcher<Char>::match(const Text &text, View pattern, Index expected) const {
    return locate(text, pattern, expected).start;
}

template <typename Char>
auto BasicMatcher<Char>::locate(const Text &text, View pattern, Index expected) const -> Found {
    const Index bits = maxBits();
    if (length(pattern) <= bits)
        return {matchShort(text, pattern, expected), -1};
    // Too long for one bit vector: the head must match near the expected place and the tail
    // near where the head's match puts it.
    const Index start =
        matchShort(text, pattern.substr(0, static_cast<std::size_t>(bits)), expected);
    if (start == -1)
        return {};
    const Index end =
        matchShort(text, pattern.substr(pattern.size() - static_cast<std::size_t>(bits)),
                   expected + length(pattern) - bits);
    if (end == -1 || start >= end)
        return {};
    return {start, end};
}

template <typename Char>
Index BasicMatcher<Char>::matchShort(const Text &text, View pattern, Index expected) const {
    expected = std::clamp<Index>(expected, 0, text.size());
    if (text.size() == length(pattern) && text.matchesAt(0, pattern))
        return 0;
    if (text.size() == 0)
        return -1;
    if (text.matchesAt(expected, pattern))
        return expected;
    return bitap(text, pattern, expected);
}

template <typename Char>
double BasicMatcher<Char>::score(Index errors, Index location, Index expected,
                                 Index patternLength) const {
    const double accuracy = static_cast<double>(errors) / static_cast<double>(patternLength);
    const Index proximity = std::abs(expected - location);
    if (m_options.matchDistance == 0)
        return proximity != 0 ? 1.0 : accuracy;
    return accuracy + static_cast<double>(proximity) / static_cast<double>(m_options.matchDistance);
}

template <typename Char>
Index BasicMatcher<Char>::bitap(const Text &text, View pattern, Index expected) const {
    const Index m = length(pattern);
    if (m == 0)
        return -1;
    const Alphabet<Char> alphabet(pattern);
    const Index textLength = text.size();

    // An exact match nearby sets the bar for fuzzy ones. Only one that scores below the
    // threshold matters, so the search stops where the distance alone would reach it; and an
    // exact match further on scores no better than the first, so there is no need to look for
    // the last one.
    double threshold = m_options.matchThreshold;
    const Index reach =
        m_options.matchDistance > 0
            ? static_cast<Index>(std::floor(std::max(threshold, 0.0) * m_options.matchDistance)) + 1
            : 0;
    Index best = text.prefix(expected + reach + m).find(pattern, expected);
    if (best != -1)
        threshold = std::min(score(0, best, expected, m), threshold);

    const Bits matchMask = Bits(1) << (m - 1);
    best = -1;
    Index binMax = m + textLength;
    // The rows narrow as the errors grow: the first one is the widest.
    std::optional<Rows> rows;
    for (Index d = 0; d < m; ++d) {
        // How far from the expected place a match with d errors can still score within the
        // threshold.
        Index binMin = 0;
        Index binMid = binMax;
        while (binMin < binMid) {
            if (score(d, expected + binMid, expected, m) <= threshold)
                binMin = binMid;
            else
                binMax = binMid;
            binMid = (binMax - binMin) / 2 + binMin;
        }
        binMax = binMid;
        const Index start = std::max<Index>(1, expected - binMid + 1);
        const Index finish = std::min(expected + binMid, textLength) + m;

        if (!rows)
            rows.emplace(start, finish + 1);
        rows->next(start, finish + 1);
        rows->set(finish + 1, (Bits(1) << d) - 1);
        for (Index j = finish; j >= start; --j) {
            const Bits charMatch = j - 1 < textLength ? alphabet[text.at(j - 1)] : 0;
            Bits value = ((rows->current(j + 1) << 1) | 1) & charMatch;
            if (d != 0) {
                const Bits before = rows->last(j + 1);
                value |= (((before | rows->last(j)) << 1) | 1) | before;
            }
            rows->set(j, value);
            if (value & matchMask) {
                const double candidate = score(d, j - 1, expected, m);
                if (candidate <= threshold) {
                    threshold = candidate;
                    best = j - 1;
                    // Once past the expected place every further position is worse.
                    if (best <= expected)
                        break;
                }
            }
        }
        // No match with one more error can beat the best so far.
        if (score(d + 1, expected, expected, m) > threshold)
            break;
    }
    return best;
}

template class BasicMatcher<char16_t>;
template class BasicMatcher<char32_t>;

} // namespace textdiff
