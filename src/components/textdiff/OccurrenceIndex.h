#pragma once

#include "components/textdiff/Text.h"

#include <cstdint>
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

    // Occurrences of `needle` starting in [first, last], counted up to `limit`. The needle must
    // be at least MinimumPattern long.
    int count(BasicTextView<Char> needle, Index first, Index last, int limit) const;

private:
    std::uint32_t bucket(const Char *gram) const;

    BasicTextView<Char> m_text;
    int m_shift = 0;
    std::vector<std::uint32_t> m_bucketStart;
    std::vector<std::uint32_t> m_positions;
};

} // namespace textdiff
