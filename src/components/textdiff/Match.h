#pragma once

#include "components/textdiff/Options.h"
#include "components/textdiff/SplitText.h"

namespace textdiff {

// Fuzzy search with the Bitap algorithm: the best place for a pattern near an expected location,
// scored by the errors in the match and by its distance from that location.
template <typename Char>
class BasicMatcher {
public:
    using View = BasicTextView<Char>;
    using Text = BasicSplitText<Char>;

    explicit BasicMatcher(const Options &options = {});

    struct Found {
        Index start = -1;
        // For a pattern longer than the bit width: where its tail matched.
        Index tailStart = -1;
    };

    // Where `pattern` best matches `text` near `expected`, or -1 when no place scores within
    // the threshold. Patterns longer than the bit width are matched by their head and tail.
    Index match(const Text &text, View pattern, Index expected) const;
    Found locate(const Text &text, View pattern, Index expected) const;

    int maxBits() const;

private:
    Index matchShort(const Text &text, View pattern, Index expected) const;
    Index bitap(const Text &text, View pattern, Index expected) const;
    double score(Index errors, Index location, Index expected, Index patternLength) const;

    Options m_options;
};

using Matcher = BasicMatcher<char32_t>;

} // namespace textdiff
