#pragma once

#include "components/textdiff/Text.h"

namespace textdiff {

// A text held as two pieces, read as their concatenation. Patching edits a text in place (a gap
// between the pieces) and making patches reads "the new text up to here, the old text from here
// on" without ever joining the pieces.
template <typename Char>
class BasicSplitText {
public:
    using View = BasicTextView<Char>;

    BasicSplitText() = default;
    BasicSplitText(View head, View tail = {});

    Index size() const { return m_headSize + length(m_tail); }
    Char at(Index i) const {
        return i < m_headSize ? m_head[static_cast<std::size_t>(i)]
                              : m_tail[static_cast<std::size_t>(i - m_headSize)];
    }
    bool matchesAt(Index position, View text) const;
    BasicText<Char> slice(Index position, Index count) const;
    // The first `count` characters (all of them when there are fewer).
    BasicSplitText prefix(Index count) const;

    // First occurrence starting at or after `from`, or -1.
    Index find(View needle, Index from = 0) const;
    // Last occurrence starting at or after `from`, or -1.
    Index findLast(View needle, Index from = 0) const;

private:
    View m_head;
    View m_tail;
    Index m_headSize = 0;
};

// A text under repeated edits near a moving point: the gap sits where the last edit was, so a
// run of edits from the start to the end of a long text moves each character once.
template <typename Char>
class BasicGapText {
public:
    using Buffer = BasicTextBuffer<Char>;

    // The first `gap` characters of `text` are room for growth, not text: a run of edits from
    // the start to the end then moves each character at most once.
    explicit BasicGapText(Buffer text, Index gap = 0);

    Index size() const { return static_cast<Index>(m_buffer.size()) - gapLength(); }
    BasicSplitText<Char> view() const;
    void replace(Index position, Index count, BasicTextView<Char> with);
    // The text without its first and last `trim` characters; the gap text is empty after.
    Buffer take(Index trim = 0);

private:
    Index gapLength() const { return m_gapEnd - m_gapStart; }
    void moveGap(Index position);
    void reserveGap(Index needed);

    Buffer m_buffer;
    Index m_gapStart = 0;
    Index m_gapEnd = 0;
};

using SplitText = BasicSplitText<char32_t>;
using GapText = BasicGapText<char32_t>;

} // namespace textdiff
