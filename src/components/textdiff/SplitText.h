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

// A text under repeated edits near a moving point, made from a text that is read in place: it
// copies that text only as far as the edits reach, each character once, so a run of edits from
// the start to the end of a long text copies it once in all. When an edit comes before the
// furthest one so far by more than a little, or the text is viewed whole, the rest is copied and
// a gap sits where the last edit was from then on.
template <typename Char>
class BasicGapText {
public:
    using Buffer = BasicTextBuffer<Char>;
    using View = BasicTextView<Char>;

    // What is checked of the source as it is read: nothing, or (for UTF-16 units) that none is
    // half of a surrogate pair.
    enum class SourceCheck { None, NoSurrogates };

    // The text `head` + `source` + `end`, where `source` and `end` are read in place (they must
    // outlive this); `head` should have room for the whole text.
    BasicGapText(Buffer head, View source, View end, SourceCheck check = SourceCheck::None);

    Index size() const;
    // The whole text.
    BasicSplitText<Char> view();
    // The text's start, at least its first `count` characters (all of them when it is shorter):
    // reads that stay before `count` need no copy of the text read in place.
    BasicSplitText<Char> viewBefore(Index count);
    void replace(Index position, Index count, View with);
    // The text without its first and last `trim` characters; the gap text is empty after.
    Buffer take(Index trim = 0);
    // Whether the check of the source failed for what was read of it so far (the text is then
    // not the one given).
    bool sourceRefused() const { return m_sourceRefused; }

private:
    Index gapLength() const { return m_gapEnd - m_gapStart; }
    void moveGap(Index position);
    void reserveGap(Index needed);
    // Copies what is still read in place; from then on the text is all in the buffer.
    void copyAll();
    void replaceForward(Index position, Index count, View with);
    // Appends the next `count` characters of the source to the buffer, or passes over them.
    void copySource(Index count);
    void skipSource(Index count);

    Buffer m_buffer;
    Index m_gapStart = 0;
    Index m_gapEnd = 0;
    // While true, the text is the buffer (without a gap, which sits at its end), then the rest
    // of the source, then the end.
    bool m_inPlace = false;
    View m_source;
    View m_end;
    SourceCheck m_check = SourceCheck::None;
    bool m_sourceRefused = false;
};

using SplitText = BasicSplitText<char32_t>;
using GapText = BasicGapText<char32_t>;

} // namespace textdiff
