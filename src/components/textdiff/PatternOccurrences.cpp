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

std::uint64_t wordAt(const void *bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

// Whether `text` starts with `pattern` (at least a word long), compared a word at a time: nearly
// every candidate differs within its first words. The last word may overlap the one before it.
template <typename Char>
bool holdsAt(const Char *text, const BasicText<Char> &pattern) {
    const auto *a = reinterpret_cast<const unsigned char *>(text);
    const auto *b = reinterpret_cast<const unsigned char *>(pattern.data());
    const std::size_t size = pattern.size() * sizeof(Char);
    for (std::size_t i = 0; i + 8 < size; i += 8) {
        if (wordAt(a + i) != wordAt(b + i))
            return false;
    }
    return wordAt(a + size - 8) == wordAt(b + size - 8);
}

// What a read of the pass costs, in characters of a plain search.
constexpr double ReadCost = 15;

// A pattern that may be listed: its length, and what plain searches for it would read instead,
// in characters.
struct Candidate {
    Index length;
    double searched;
    bool operator<(const Candidate &other) const { return length < other.length; }
};

// The pass from the shortest pattern worth listing (0 for none: plain searches for every one),
// and what it costs in characters of a plain search.
struct Pass {
    Index shortest = 0;
    double cost = 0;
};

// The cheapest pass over the candidates (ascending). The pass reads the text at every
// (shortest - Gram + 1)-th position, a read costing about as much as ReadCost characters of a
// plain search.
Pass cheapestPass(const std::vector<Candidate> &candidates, Index textLength, Index gram) {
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
    return {best, bestCost};
}

} // namespace

template <typename Char>
PatternOccurrences<Char>::PatternOccurrences(View text, const std::vector<Family> &families)
    : m_text(text) {
    if (length(text) < Gram)
        return;
    // The last pattern a context tests usually occurs once, so a plain search for it reads the
    // whole text; those before it occur more often and are found sooner.
    std::vector<Candidate> candidates;
    std::vector<Text> patterns;
    double familySearches = 0;
    for (const Family &family : families) {
        for (std::size_t i = 0; i < family.size(); ++i) {
            if (length(family[i]) < MinimumPattern)
                continue;
            const double share = i + 1 == family.size() ? 1.0 : 0.25;
            candidates.push_back({length(family[i]), share * static_cast<double>(length(text))});
            patterns.push_back(family[i]);
        }
        if (!family.empty() && length(family.back()) >= MinimumPattern)
            familySearches += static_cast<double>(length(text));
    }
    std::sort(candidates.begin(), candidates.end());
    const Pass pass = cheapestPass(candidates, length(text), Gram);
    if (familySearches < pass.cost) {
        searchFamilies(families);
        return;
    }
    const Index shortest = pass.shortest;
    if (shortest == 0)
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

// Lists the patterns of each family from its shortest one that may be listed, whose occurrences
// are found by searching the text: a longer pattern of the family holds it, so each occurrence
// of the longer one holds an occurrence of the shorter one.
template <typename Char>
void PatternOccurrences<Char>::searchFamilies(const std::vector<Family> &families) {
    for (const Family &family : families) {
        const auto shortest = std::find_if(family.begin(), family.end(), [](const Text &pattern) {
            return length(pattern) >= MinimumPattern;
        });
        if (shortest == family.end())
            continue;
        const std::optional<std::vector<std::uint32_t>> starts = startsOf(*shortest);
        if (!starts)
            continue;
        for (auto pattern = shortest; pattern != family.end(); ++pattern)
            m_patterns.push_back(listAmong(*pattern, *shortest, *starts));
    }
    std::sort(m_patterns.begin(), m_patterns.end(),
              [](const Pattern &a, const Pattern &b) { return a.text < b.text; });
    m_patterns.erase(
        std::unique(m_patterns.begin(), m_patterns.end(),
                    [](const Pattern &a, const Pattern &b) { return a.text == b.text; }),
        m_patterns.end());
}

// Every start of `pattern` in the text, or nothing when there are more than MaximumSearched.
template <typename Char>
auto PatternOccurrences<Char>::startsOf(View pattern) const
    -> std::optional<std::vector<std::uint32_t>> {
    std::vector<std::uint32_t> starts;
    for (Index at = textdiff::find(m_text, pattern, 0); at != -1;
         at = textdiff::find(m_text, pattern, at + 1)) {
        if (starts.size() == MaximumSearched)
            return std::nullopt;
        starts.push_back(static_cast<std::uint32_t>(at));
    }
    return starts;
}

// `pattern` listed with its occurrences, found among `innerStarts`, those of `inner`, a part of
// it.
template <typename Char>
auto PatternOccurrences<Char>::listAmong(const Text &pattern, View inner,
                                         const std::vector<std::uint32_t> &innerStarts) const
    -> Pattern {
    Pattern listed{pattern, {}, true};
    const Index offset = textdiff::find(View(pattern), inner, 0);
    for (const std::uint32_t innerStart : innerStarts) {
        const Index start = static_cast<Index>(innerStart) - offset;
        if (start < 0 || start + length(pattern) > length(m_text) ||
            !holdsAt(m_text.data() + start, pattern))
            continue;
        if (listed.starts.size() == MaximumListed)
            return {pattern, {}, false};
        listed.starts.push_back(static_cast<std::uint32_t>(start));
    }
    return listed;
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
std::uint64_t PatternOccurrences<Char>::hashOf(std::uint64_t gram) {
    return gram * 0x9E3779B97F4A7C15ULL;
}

template <typename Char>
std::uint32_t PatternOccurrences<Char>::filterIndex(std::uint64_t gram) {
    return static_cast<std::uint32_t>(hashOf(gram) >> (64 - FilterBits));
}

template <typename Char>
bool PatternOccurrences<Char>::passesFilter(std::uint64_t gram) const {
    const std::uint32_t bit = filterIndex(gram);
    return (m_filter[bit / 64] >> (bit % 64)) & 1;
}

template <typename Char>
std::uint32_t PatternOccurrences<Char>::bucket(std::uint64_t gram) const {
    return filterIndex(gram) >> m_bucketShift;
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
        ++m_bucketStart[bucket(filed.gram) + 1];
        const std::uint32_t bit = filterIndex(filed.gram);
        m_filter[bit / 64] |= std::uint64_t(1) << (bit % 64);
    }
    for (std::size_t b = 1; b < m_bucketStart.size(); ++b)
        m_bucketStart[b] += m_bucketStart[b - 1];
}

// About sixteen buckets per filed gram, so that a bucket rarely holds more than one.
template <typename Char>
void PatternOccurrences<Char>::prepareTable(std::size_t filed) {
    const int bits = std::clamp(static_cast<int>(std::bit_width(filed)) + 4, 10, FilterBits);
    m_bucketShift = FilterBits - bits;
    m_bucketStart.assign((std::size_t(1) << bits) + 1, 0);
    m_filter.assign((std::size_t(1) << FilterBits) / 64, 0);
}

template <typename Char>
void PatternOccurrences<Char>::scan(Index stride) {
    const Char *text = m_text.data();
    const Index last = length(m_text) - Gram;
    // The reads of a block are filtered first, noting those that pass without a branch on each
    // (which, taken at random, would cost more than the read), then checked.
    constexpr Index Block = 256;
    Index passed[Block];
    for (Index from = 0; from <= last; from += Block * stride) {
        const Index to = std::min(last, from + (Block - 1) * stride);
        Index count = 0;
        for (Index at = from; at <= to; at += stride) {
            passed[count] = at;
            count += passesFilter(gramAt(text + at)) ? 1 : 0;
        }
        for (Index i = 0; i < count; ++i)
            check(passed[i], gramAt(text + passed[i]));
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

// Stops listing a pattern; reads of its grams no longer pass the filter unless a listed pattern
// files a gram of the same bit.
template <typename Char>
void PatternOccurrences<Char>::drop(std::uint32_t pattern) {
    m_patterns[pattern].listed = false;
    m_patterns[pattern].starts = {};
    for (const Filed &filed : m_filed) {
        if (filed.pattern != pattern || filedByListed(filed.gram))
            continue;
        const std::uint32_t bit = filterIndex(filed.gram);
        m_filter[bit / 64] &= ~(std::uint64_t(1) << (bit % 64));
    }
}

// Whether a listed pattern files a gram of the filter bit of `gram`.
template <typename Char>
bool PatternOccurrences<Char>::filedByListed(std::uint64_t gram) const {
    const std::uint32_t b = bucket(gram);
    for (std::uint32_t entry = m_bucketStart[b]; entry < m_bucketStart[b + 1]; ++entry) {
        const Filed &filed = m_filed[entry];
        if (filterIndex(filed.gram) == filterIndex(gram) && m_patterns[filed.pattern].listed)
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
