#pragma once

#include "components/textdiff/Diff.h"

#include <cstdint>
#include <vector>

namespace textdiff {

// Codes each distinct line as one character, so that a diff of the codes is a diff of the
// lines. A line ends after its line feed; codes count from 1 in the order lines first appear.
//
// Lines are filed in an open-addressing table by a hash; a line is the same as a filed one only
// when all its characters are.
template <typename Char>
class LineCoder {
public:
    using View = BasicTextView<Char>;

    LineCoder();

    // The codes of the lines of `text`. Once `maxLines` codes are given out (0 counts), a line
    // not seen before takes the rest of the text as one last line.
    Text encode(View text, std::size_t maxLines);

    // The diffs of `codes` in the texts they were made from. The lines of each diff are
    // consecutive lines of the old text (equalities, deletions) or of the new text (insertions),
    // so each diff's text is one range of that text.
    BasicDiffs<Char> decode(const Diffs &codes, View oldText, View newText) const;

private:
    struct Slot {
        std::uint64_t hash = 0;
        // 0 for an empty slot.
        char32_t code = 0;
    };

    // Lines that differ although their hashes are equal, tolerated beyond a quarter of the
    // lines filed before lines are hashed whole.
    static constexpr std::size_t MismatchAllowance = 64;

    std::uint64_t hash(View line) const;
    char32_t find(View line);
    char32_t add(View line);
    void file(std::uint64_t hash, char32_t code);
    void grow();
    void hashWholeLines();

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    // By code.
    std::vector<View> m_lines;
    std::size_t m_mismatches = 0;
    bool m_wholeLines = false;
};

} // namespace textdiff
