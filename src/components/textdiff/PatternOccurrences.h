#pragma once

#include "components/textdiff/Text.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace textdiff {

// Every occurrence in a long text of a set of patterns known beforehand, found in one pass that
// reads a gram of four characters at every `stride`-th position only. For each of the `stride`
// places an occurrence can take relative to the read positions, a pattern files one of its
// grams (the one least frequent in the text), so each of its occurrences puts a filed gram at a
// read position. A bit table rules out nearly every other read at once, without a branch. Far
// cheaper than searching the text once for each pattern, or indexing all of it.
//
// The patterns come in families, each pattern of a family holding the one before it. With few
// families, one search through the text for each family's shortest pattern costs less than the
// pass: the longer patterns are found among its occurrences.
//
// Patterns shorter than MinimumPattern are not listed. A pattern found more often than
// MaximumListed is dropped (a search finds it again at once) and costs the pass nothing more.
template <typename Char>
class PatternOccurrences {
public:
    using View = BasicTextView<Char>;
    using Text = BasicText<Char>;

    static constexpr Index Gram = 4;
    static constexpr Index MinimumPattern = 8;
    static constexpr std::size_t MaximumListed = 64;

    // The patterns one context may test, in the order it tests them.
    using Family = std::vector<Text>;

    PatternOccurrences(View text, const std::vector<Family> &families);

    // Whether every occurrence of `pattern` is known.
    bool lists(View pattern) const;
    // Occurrences of a listed `pattern` starting in [first, last] for which `accept(start)`
    // holds, counted up to `limit`.
    template <typename Accept>
    int count(View pattern, Index first, Index last, int limit, Accept accept) const;

private:
    struct Pattern {
        Text text;
        std::vector<std::uint32_t> starts;
        bool listed = true;
    };
    // The gram a pattern holds `offset` characters from its start.
    struct Filed {
        std::uint64_t gram;
        std::uint32_t pattern;
        std::uint32_t offset;
    };

    // Bits of the table that rules out reads: few reads of a gram that is not filed pass it, and
    // it stays in the first-level cache.
    static constexpr int FilterBits = 15;

    // Occurrences a search through the text collects for a family at most.
    static constexpr std::size_t MaximumSearched = 4096;

    void searchFamilies(const std::vector<Family> &families);
    std::optional<std::vector<std::uint32_t>> startsOf(View pattern) const;
    Pattern listAmong(const Text &pattern, View inner,
                      const std::vector<std::uint32_t> &innerStarts) const;
    static std::uint64_t gramAt(const Char *text);
    static std::uint64_t hashOf(std::uint64_t gram);
    static std::uint32_t filterIndex(std::uint64_t gram);
    bool passesFilter(std::uint64_t gram) const;
    std::uint32_t bucket(std::uint64_t gram) const;
    void prepareTable(std::size_t filed);
    std::vector<std::uint16_t> sampleGrams() const;
    void file(Index stride);
    void scan(Index stride);
    void check(Index at, std::uint64_t gram);
    void drop(std::uint32_t pattern);
    bool filedByListed(std::uint64_t gram) const;
    const Pattern *find(View pattern) const;

    View m_text;
    std::vector<Pattern> m_patterns;
    // By bucket: the entries of bucket b are [m_bucketStart[b], m_bucketStart[b + 1]). A bucket
    // holds every gram of the bits of the filter it covers.
    std::vector<Filed> m_filed;
    std::vector<std::uint32_t> m_bucketStart;
    int m_bucketShift = 0;
    std::vector<std::uint64_t> m_filter;
};

template <typename Char>
template <typename Accept>
int PatternOccurrences<Char>::count(View pattern, Index first, Index last, int limit,
                                    Accept accept) const {
    const Pattern *known = find(pattern);
    if (known == nullptr || !known->listed)
        return 0;
    int found = 0;
    auto it = std::lower_bound(known->starts.begin(), known->starts.end(),
                               static_cast<std::uint32_t>(std::max<Index>(first, 0)));
    for (; it != known->starts.end() && found < limit && static_cast<Index>(*it) <= last; ++it) {
        if (accept(static_cast<Index>(*it)))
            ++found;
    }
    return found;
}

} // namespace textdiff
