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
constexpr Index MinimumSampleStep = 127;
constexpr int SampleBits = 12;

// Whether `text` starts with `pattern`, compared a word at a time: nearly every candidate
// differs within its first words.
template <typename Char>
bool holdsAt(const Char *text, const BasicText<Char> &pattern) {
    const auto *a = reinterpret_cast<const unsigned char *>(text);
    const auto *b = reinterpret_cast<const unsigned char *>(pattern.data());
    const std::size_t size = pattern.size() * sizeof(Char);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a + i, sizeof(x));
        std::memcpy(&y, b + i, sizeof(y));
        if (x != y)
            return false;
    }
    return std::memcmp(a + i, b + i, size - i) == 0;
}

// What a read of the pass costs, in characters of a plain search.
constexpr double ReadCost = 8;

// A pattern that may be listed: its length, and what plain searches for it would read instead,
// in characters.
struct Candidate {
    Index length;
    double searched;
    bool operator<(const Candidate &other) const { return length < other.length; }
};

// The shortest of the candidates (ascending) worth listing, or 0 for none. The pass reads the
// text at every (shortest - Gram + 1)-th position, a read costing about as much as ReadCost
// characters of a plain search.
Index shortestWorthListing(const std::vector<Candidate> &candidates, Index textLength, Index gram) {
    double searched = 0;
    for (const Candidate &candidate : candidates)
        searched += candidate.searched;
    Index best = 0;
    double bestCost = searched;
    double leftOut = 0;
    for (std::size_t i = 0; i < candidates.size(); leftOut += candidates[i++].searched) {
        if (i > 0 && candidates[i].length == candidates[i - 1].length)
            continue;
        const Index stride = std::min(candidates[i].length, MaximumStride + gram - 1) - gram + 1;
        const double cost = static_cast<double>(textLength / stride) * ReadCost + leftOut;
        if (cost < bestCost) {
            best = candidates[i].length;
            bestCost = cost;
        }
    }
    return best;
}

} // namespace

template <typename Char>
PatternOccurrences<Char>::PatternOccurrences(View text, const std::vector<Family> &families)
    : m_text(text) {
    // The last pattern a context tests usually occurs once, so a plain search for it reads the
    // whole text; those before it occur more often and are found sooner.
    std::vector<Candidate> candidates;
    std::vector<Text> patterns;
    for (const Family &family : families) {
        for (std::size_t i = 0; i < family.size(); ++i) {
            if (length(family[i]) < MinimumPattern)
                continue;
            const double share = i + 1 == family.size() ? 1.0 : 0.25;
            candidates.push_back({length(family[i]), share * static_cast<double>(length(text))});
            patterns.push_back(family[i]);
        }
    }
    std::sort(candidates.begin(), candidates.end());
    const Index shortest = shortestWorthListing(candidates, length(text), Gram);
    if (shortest == 0 || length(text) < Gram)
        return;
    std::sort(patterns.begin(), patterns.end());
    patterns.erase(std::unique(patterns.begin(), patterns.end()), patterns.end());
    for (Text &pattern : patterns) {
        if (length(pattern) >= shortest)
            m_patterns.push_back({std::move(pattern), {}, true});
    }
    // Each occurrence of the shortest pattern holds a read position with a whole gram after it.
    const Index stride = std::min(shortest, MaximumStride + Gram - 1) - Gram + 1;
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
    const auto filed = [&](std::uint64_t gram) {
        const std::uint32_t b = bucket(gram);
        return (m_bits[b / 64] >> (b % 64)) & 1;
    };
    // Four reads at a time, with one branch for all of them: nearly every read is ruled out.
    Index at = 0;
    for (; at + 3 * stride <= last; at += 4 * stride) {
        const std::uint64_t grams[4] = {gramAt(text + at), gramAt(text + at + stride),
                                        gramAt(text + at + 2 * stride),
                                        gramAt(text + at + 3 * stride)};
        if ((filed(grams[0]) | filed(grams[1]) | filed(grams[2]) | filed(grams[3])) == 0)
            continue;
        for (Index i = 0; i < 4; ++i) {
            if (filed(grams[i]))
                check(at + i * stride, grams[i]);
        }
    }
    for (; at <= last; at += stride) {
        const std::uint64_t gram = gramAt(text + at);
        if (filed(gram))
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
            !holdsAt(m_text.data() + start, pattern.text))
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
