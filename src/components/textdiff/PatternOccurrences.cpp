#include "components/textdiff/PatternOccurrences.h"

#include <bit>
#include <cstring>

namespace textdiff {

namespace {

// Read positions are at least this far apart only when every pattern is long enough; beyond
// it, more filed grams would cost more than the reads they save.
constexpr Index MaximumStride = 16;

// How often grams occur in the text is estimated from about this many grams spread over it.
constexpr Index SampledGrams = 4096;
constexpr Index MinimumSampleStep = 31;
constexpr int SampleBits = 12;

} // namespace

template <typename Char>
PatternOccurrences<Char>::PatternOccurrences(View text, std::vector<Text> patterns)
    : m_text(text) {
    std::sort(patterns.begin(), patterns.end());
    patterns.erase(std::unique(patterns.begin(), patterns.end()), patterns.end());
    Index shortest = MaximumStride + Gram - 1;
    for (Text &pattern : patterns) {
        if (length(pattern) < MinimumPattern)
            continue;
        shortest = std::min(shortest, length(pattern));
        m_patterns.push_back({std::move(pattern), {}, true});
    }
    if (m_patterns.empty() || length(text) < Gram)
        return;
    // Each occurrence of the shortest pattern holds a read position with a whole gram after it.
    const Index stride = shortest - Gram + 1;
    file(stride);
    scan(stride);
}

template <typename Char>
std::uint64_t PatternOccurrences<Char>::gramAt(const Char *text) {
    static_assert(Gram == 4);
    std::uint64_t gram = 0;
    if constexpr (sizeof(Char) == 2) {
        std::memcpy(&gram, text, sizeof(gram));
    } else {
        // Code points have 21 bits: the first three fit exactly, the last is folded in. Grams
        // that differ only there are told apart by the full comparison.
        gram = std::uint64_t(text[0]) ^ (std::uint64_t(text[1]) << 21) ^
               (std::uint64_t(text[2]) << 42) ^ (std::uint64_t(text[3]) << 43);
    }
    return gram;
}

template <typename Char>
std::uint32_t PatternOccurrences<Char>::bucket(std::uint64_t gram) const {
    return static_cast<std::uint32_t>((gram * 0x9E3779B97F4A7C15ULL) >> m_shift);
}

// Counts of grams at positions spread evenly over the text, by a hash of the gram.
template <typename Char>
std::vector<std::uint16_t> PatternOccurrences<Char>::sampleGrams() const {
    std::vector<std::uint16_t> counts(std::size_t(1) << SampleBits, 0);
    const Index step = std::max(MinimumSampleStep, length(m_text) / SampledGrams);
    for (Index at = 0; at + Gram <= length(m_text); at += step) {
        const std::uint64_t gram = gramAt(m_text.data() + at);
        std::uint16_t &count = counts[(gram * 0x9E3779B97F4A7C15ULL) >> (64 - SampleBits)];
        count = static_cast<std::uint16_t>(std::min(count + 1, 0xFFFF));
    }
    return counts;
}

// Files, for each pattern and each of the `stride` places its occurrences can take relative to
// the read positions, the least frequent gram that a read position meets there.
template <typename Char>
void PatternOccurrences<Char>::file(Index stride) {
    const std::vector<std::uint16_t> counts = sampleGrams();
    const auto frequency = [&](std::uint64_t gram) {
        return counts[(gram * 0x9E3779B97F4A7C15ULL) >> (64 - SampleBits)];
    };
    for (std::size_t p = 0; p < m_patterns.size(); ++p) {
        const Text &text = m_patterns[p].text;
        for (Index place = 0; place < stride; ++place) {
            Index best = place;
            for (Index offset = place + stride; offset + Gram <= length(text); offset += stride) {
                if (frequency(gramAt(text.data() + offset)) < frequency(gramAt(text.data() + best)))
                    best = offset;
            }
            m_filed.push_back({gramAt(text.data() + best), static_cast<std::uint32_t>(p),
                               static_cast<std::uint32_t>(best)});
        }
    }
    prepareTable(m_filed.size());
    std::sort(m_filed.begin(), m_filed.end(),
              [this](const Filed &a, const Filed &b) { return bucket(a.gram) < bucket(b.gram); });
    for (const Filed &filed : m_filed) {
        const std::uint32_t b = bucket(filed.gram);
        ++m_bucketStart[b + 1];
        m_bits[b / 64] |= std::uint64_t(1) << (b % 64);
    }
    for (std::size_t b = 1; b < m_bucketStart.size(); ++b)
        m_bucketStart[b] += m_bucketStart[b - 1];
}

// About sixteen bits per filed gram: few reads of a gram that is not filed pass the bit table,
// which still stays in the cache.
template <typename Char>
void PatternOccurrences<Char>::prepareTable(std::size_t filed) {
    const int bits = std::max(10, static_cast<int>(std::bit_width(filed)) + 4);
    m_shift = 64 - bits;
    m_bits.assign((std::size_t(1) << bits) / 64, 0);
    m_bucketStart.assign((std::size_t(1) << bits) + 1, 0);
}

template <typename Char>
void PatternOccurrences<Char>::scan(Index stride) {
    const Char *text = m_text.data();
    const Index last = length(m_text) - Gram;
    for (Index at = 0; at <= last; at += stride) {
        const std::uint64_t gram = gramAt(text + at);
        const std::uint32_t b = bucket(gram);
        if ((m_bits[b / 64] >> (b % 64)) & 1)
            check(at, gram);
    }
    // Starts found at one read position come by offset, not by place.
    for (Pattern &pattern : m_patterns)
        std::sort(pattern.starts.begin(), pattern.starts.end());
}

// Notes the patterns that filed the gram read at `at` and occur around it.
template <typename Char>
void PatternOccurrences<Char>::check(Index at, std::uint64_t gram) {
    const std::uint32_t b = bucket(gram);
    for (std::uint32_t entry = m_bucketStart[b]; entry < m_bucketStart[b + 1]; ++entry) {
        const Filed &filed = m_filed[entry];
        Pattern &pattern = m_patterns[filed.pattern];
        const Index start = at - static_cast<Index>(filed.offset);
        if (filed.gram != gram || !pattern.listed || start < 0 ||
            start + length(pattern.text) > length(m_text) ||
            std::memcmp(m_text.data() + start, pattern.text.data(),
                        pattern.text.size() * sizeof(Char)) != 0)
            continue;
        if (pattern.starts.size() == MaximumListed)
            drop(filed.pattern);
        else
            pattern.starts.push_back(static_cast<std::uint32_t>(start));
    }
}

// Stops listing a pattern; reads of its grams no longer pass the bit table unless another
// pattern still files them.
template <typename Char>
void PatternOccurrences<Char>::drop(std::uint32_t pattern) {
    m_patterns[pattern].listed = false;
    m_patterns[pattern].starts = {};
    for (const Filed &filed : m_filed) {
        const std::uint32_t b = bucket(filed.gram);
        if (filed.pattern == pattern && !hasLiveEntry(b))
            m_bits[b / 64] &= ~(std::uint64_t(1) << (b % 64));
    }
}

template <typename Char>
bool PatternOccurrences<Char>::hasLiveEntry(std::uint32_t b) const {
    for (std::uint32_t entry = m_bucketStart[b]; entry < m_bucketStart[b + 1]; ++entry) {
        if (m_patterns[m_filed[entry].pattern].listed)
            return true;
    }
    return false;
}

template <typename Char>
auto PatternOccurrences<Char>::find(View pattern) const -> const Pattern * {
    const auto it =
        std::lower_bound(m_patterns.begin(), m_patterns.end(), pattern,
                         [](const Pattern &known, View text) { return View(known.text) < text; });
    return it != m_patterns.end() && View(it->text) == pattern ? &*it : nullptr;
}

template <typename Char>
bool PatternOccurrences<Char>::lists(View pattern) const {
    const Pattern *known = find(pattern);
    return known != nullptr && known->listed;
}

template class PatternOccurrences<char16_t>;
template class PatternOccurrences<char32_t>;

} // namespace textdiff
