#pragma once

#include "components/textdiff/Text.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace textdiff {

// Finds occurrences of short patterns in a long text without scanning it: every fourth
// position is filed under a hash of the four characters starting there. A pattern of at least
// seven characters covers a filed position in each of its occurrences, at one of four offsets,
// so four look-ups (each at the rarest gram the pattern offers for its offset) give every
// candidate.
template <typename Char>
class OccurrenceIndex {
public:
    static constexpr Index Gram = 4;
    static constexpr Index Stride = 4;
    static constexpr Index MinimumPattern = Gram + Stride - 1;

    explicit OccurrenceIndex(BasicTextView<Char> text);

    // Occurrences of `needle` starting in [first, last] for which `accept(start)` holds, counted
    // up to `limit`. The needle must be at least MinimumPattern long.
    template <typename Accept>
    int count(BasicTextView<Char> needle, Index first, Index last, int limit, Accept accept) const;
    int count(BasicTextView<Char> needle, Index first, Index last, int limit) const {
        return count(needle, first, last, limit, [](Index) { return true; });
    }

private:
    std::uint32_t bucket(const Char *gram) const;

    BasicTextView<Char> m_text;
    int m_shift = 0;
    std::vector<std::uint32_t> m_bucketStart;
    // Filled by the constructor before any read: left uninitialised rather than cleared.
    std::unique_ptr<std::uint32_t[]> m_positions;
};

template <typename Char>
template <typename Accept>
int OccurrenceIndex<Char>::count(BasicTextView<Char> needle, Index first, Index last, int limit,
                                 Accept accept) const {
    const Index m = length(needle);
    first = std::max<Index>(first, 0);
    last = std::min(last, length(m_text) - m);
    if (last < first || m < MinimumPattern)
        return 0;
    int found = 0;
    for (Index offset = 0; offset < Stride; ++offset) {
        // Any gram at offset + k * Stride inside the needle finds the occurrences whose filed
        // position falls at this offset; take the one with the fewest filed positions.
        Index gramAt = offset;
        std::uint32_t b = bucket(needle.data() + offset);
        for (Index at = offset + Stride; at + Gram <= m; at += Stride) {
            const std::uint32_t other = bucket(needle.data() + at);
            if (m_bucketStart[other + 1] - m_bucketStart[other] <
                m_bucketStart[b + 1] - m_bucketStart[b]) {
                b = other;
                gramAt = at;
            }
        }
        const std::uint32_t *begin = m_positions.get() + m_bucketStart[b];
        const std::uint32_t *end = m_positions.get() + m_bucketStart[b + 1];
        auto it = std::lower_bound(begin, end, static_cast<std::uint32_t>(first + gramAt));
        for (; it != end && static_cast<Index>(*it) <= last + gramAt; ++it) {
            const Index start = static_cast<Index>(*it) - gramAt;
            if (m_text.compare(static_cast<std::size_t>(start), needle.size(), needle) == 0 &&
                accept(start) && ++found >= limit)
                return found;
        }
    }
    return found;
}

} // namespace textdiff
