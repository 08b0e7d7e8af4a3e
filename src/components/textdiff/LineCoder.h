#pragma once

#include "components/textdiff/Diff.h"

#include <cstdint>
#include <vector>

namespace textdiff {

// Codes each distinct line as one character, so that a diff of the codes is a diff of the
// lines. A line ends after its line feed; codes count from 1 in the order lines first appear.
//
// Lines are filed in an open-addressing table by a hash; a line is the same as a filed one only
// when all its characters are. A later text is first compared with the first one where it is
// expected to follow it, line after line: its lines that the first text also holds there are
// coded without being looked for.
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

    // A line of the first text encoded, in its order.
    struct FirstLine {
        View text;
        char32_t code;
    };

    // The code of the line at `start` of `text` when it is the first text's line `expected`.
    char32_t predicted(View text, Index start, std::size_t expected) const;
    std::size_t nextInFirst(char32_t code, std::size_t expected) const;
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
    static constexpr std::uint32_t NoPlace = std::uint32_t(-1);

    // The lines of the first text that end in a line feed.
    std::vector<FirstLine> m_firstLines;
    // By code: where its line first stands among m_firstLines, or NoPlace.
    std::vector<std::uint32_t> m_firstPlace;
    bool m_encodedOne = false;
    bool m_wholeLines = false;
};

} // namespace textdiff
