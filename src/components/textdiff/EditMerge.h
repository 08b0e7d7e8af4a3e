#pragma once

#include "components/textdiff/Diff.h"

#include <optional>
#include <vector>

namespace textdiff {

// One edit of a text: base characters [start, end) replaced by `inserted`.
template <typename Char>
struct BasicEdit {
    Index start = 0;
    Index end = 0;
    BasicText<Char> inserted;
    // Where the same edit could stand with the same result, the text around it repeating what it
    // deletes or inserts ("ab" inserted after "xab" or after "x").
    Index slideStart = 0;
    Index slideEnd = 0;
    // Where it may meet an edit of the other side: its slide, and on over the spaces,
    // punctuation and list marks around it, which anchor nothing.
    Index reachStart = 0;
    Index reachEnd = 0;
    // The kept words next to it that it could have deleted in place of a copy among the words it
    // deletes, through [couldTakeStart, slideStart) and [slideEnd, couldTakeEnd).
    Index couldTakeStart = 0;
    Index couldTakeEnd = 0;
    // It deletes and inserts whole lines, at the start of a line.
    bool wholeLines = false;

    bool slides() const { return slideStart != start || slideEnd != end; }
    bool operator==(const BasicEdit &other) const = default;
};

template <typename Char>
using BasicEdits = std::vector<BasicEdit<Char>>;

// Two sides' edits of one base applied together, without any fuzzy matching: the exact merge
// that the safe merge checks a merged text against (see SafeMerge.h for the rule).
template <typename Char>
class BasicEditMerge {
public:
    using View = BasicTextView<Char>;
    using Text = BasicText<Char>;
    using Edit = BasicEdit<Char>;
    using Edits = BasicEdits<Char>;

    // The three texts must outlive the merge.
    BasicEditMerge(View base, View ours, View theirs);

    // The edits a diff from the base makes, grown to whole words, in order, placed on whole lines
    // where they can stand there, with their slide and reach.
    Edits editsOf(const BasicDiffs<Char> &diffs) const;

    // The base with the edits of both sides (ours and theirs, as made by editsOf from diffs to
    // the two texts given), or nothing where the place of an edit relative to the other side's
    // would be a guess. Edits of the two sides whose reaches meet must make the same text there,
    // or else stand still and apart, only a line break between them and one of them on whole
    // lines, and no line next to them may stand again among them. Edits further apart
    // need a sure anchor between them: a line of the kept text that stands once in each text. No
    // edit may change kept words that an edit of the other side could have deleted in place of
    // their copy among its own.
    std::optional<Text> merge(const Edits &ours, const Edits &theirs) const;

private:
    using EditIterator = typename Edits::const_iterator;
    // Edits whose reaches overlap or touch, through each other.
    struct Group {
        Index start = 0;
        Index end = 0;
        EditIterator oursBegin, oursEnd, theirsBegin, theirsEnd;

        bool hasOurs() const { return oursBegin != oursEnd; }
        bool hasTheirs() const { return theirsBegin != theirsEnd; }
    };

    Edits wholeWords(const Edits &exact) const;
    void place(Edit &edit, Index from, Index to) const;
    bool placeOnLines(Edit &edit, Index back, Index ahead) const;
    void findKeptCopies(Edit &edit, Index from, Index to) const;
    static bool changesTakeable(const Edits &edits, const Edits &others);
    Text version(const Group &group, EditIterator begin, EditIterator end) const;
    std::optional<Text> combined(const Group &group) const;
    bool isAnchor(Index start, Index end) const;
    // Whether the text stands once in each of the three texts.
    bool standsOnce(View kept) const;
    bool isLineStart(Index position) const;
    View lineAround(Index position, bool after) const;

    View m_base;
    View m_ours;
    View m_theirs;
};

} // namespace textdiff
