#include "components/textdiff/OccurrenceIndex.h"

#include <algorithm>
#include <bit>

namespace textdiff {

template <typename Char>
OccurrenceIndex<Char>::OccurrenceIndex(BasicTextView<Char> text)
    : m_text(text) {
    const Index filed = length(text) >= Gram ? (length(text) - Gram) / Stride + 1 : 0;
    // About eight filed positions per bucket: a small table (its memory is fresh), while each
    // candidate a look-up checks reads the text at a new place.
    const int bits =
        std::max(4, static_cast<int>(std::bit_width(static_cast<std::uint64_t>(filed))) - 3);
    m_shift = 64 - bits;
    m_bucketStart.assign((std::size_t(1) << bits) + 1, 0);
    for (Index i = 0; i < filed; ++i)
        ++m_bucketStart[bucket(text.data() + i * Stride) + 1];
    for (std::size_t b = 1; b < m_bucketStart.size(); ++b)
        m_bucketStart[b] += m_bucketStart[b - 1];
    // Filling each bucket from its end, last position first, leaves it in ascending order and
    // moves every bucket's end back to its start.
    m_positions.reset(new std::uint32_t[static_cast<std::size_t>(filed)]);
    for (Index i = filed - 1; i >= 0; --i) {
        const std::uint32_t b = bucket(text.data() + i * Stride);
        m_positions[--m_bucketStart[b + 1]] = static_cast<std::uint32_t>(i * Stride);
    }
    // Now m_bucketStart[b + 1] holds the start of bucket b; shift back by one.
    m_bucketStart.erase(m_bucketStart.begin());
    m_bucketStart.push_back(static_cast<std::uint32_t>(filed));
}

template <typename Char>
std::uint32_t OccurrenceIndex<Char>::bucket(const Char *gram) const {
    // The four characters packed into one word (overlapping beyond the first plane), then one
    // multiplication to spread them.
    const std::uint64_t packed = (std::uint64_t(gram[0]) << 48) ^ (std::uint64_t(gram[1]) << 32) ^
                                 (std::uint64_t(gram[2]) << 16) ^ gram[3];
    return static_cast<std::uint32_t>((packed * 0x9E3779B97F4A7C15ULL) >> m_shift);
}

template class OccurrenceIndex<char16_t>;
template class OccurrenceIndex<char32_t>;

} // namespace textdiff
