#pragma once

#include "components/textdiff/Options.h"
#include "components/textdiff/Text.h"
#include "components/textdiff/TextPiece.h"

#include <chrono>
#include <vector>

namespace textdiff {

enum class Operation { Delete = -1, Equal = 0, Insert = 1 };

// One run of a diff: text deleted from the old text, inserted into the new one, or common to
// both.
template <typename Char>
struct BasicDiff {
    Operation operation = Operation::Equal;
    TextPiece<Char> text;

    bool operator==(const BasicDiff &other) const = default;
};

template <typename Char>
using BasicDiffs = std::vector<BasicDiff<Char>>;

using Diff = BasicDiff<char32_t>;
using Diffs = BasicDiffs<char32_t>;

// Makes every diff hold its own characters (see TextPiece).
template <typename Char>
void ownTexts(BasicDiffs<Char> &diffs) {
    for (BasicDiff<Char> &diff : diffs)
        diff.text.makeOwn();
}

// The old text (equalities and deletions) and the new text (equalities and insertions).
template <typename Char>
BasicText<Char> sourceText(const BasicDiffs<Char> &diffs);
template <typename Char>
BasicText<Char> resultText(const BasicDiffs<Char> &diffs);
// Number of characters inserted, deleted or replaced.
template <typename Char>
Index levenshtein(const BasicDiffs<Char> &diffs);
// Where a position of the old text lands in the new text.
template <typename Char>
Index translatePosition(const BasicDiffs<Char> &diffs, Index position);

// Myers' O(ND) difference algorithm with the usual speed-ups: common ends trimmed, one text
// found inside the other, the half-match split (only with a time limit), a line-level first
// pass for long texts, and a middle-snake bisection that gives up at the deadline.
template <typename Char>
class BasicDiffer {
public:
    using View = BasicTextView<Char>;
    using Diffs = BasicDiffs<Char>;

    explicit BasicDiffer(const Options &options = {});

    // The differences between two texts, cleaned up only as far as merging neighbours; a line
    // pass is tried first on long texts when `lineMode` is set. The diffs may borrow from the
    // two texts, which must outlive them (or call ownTexts).
    Diffs diff(View oldText, View newText, bool lineMode = true) const;
    // The same for texts whose common ends are known.
    Diffs diff(View oldText, View newText, bool lineMode, CommonEnds ends) const;

private:
    template <typename>
    friend class BasicDiffer;
    using Clock = std::chrono::steady_clock;

    static Clock::time_point deadlineFrom(double timeout);
    Diffs diffUntil(View oldText, View newText, bool lineMode, Clock::time_point deadline) const;
    Diffs diffAround(View oldText, View newText, CommonEnds ends, bool lineMode,
                     Clock::time_point deadline) const;
    Diffs compute(View oldText, View newText, bool lineMode, Clock::time_point deadline) const;
    Diffs lineDiff(View oldText, View newText, Clock::time_point deadline) const;
    Diffs bisect(View oldText, View newText, Clock::time_point deadline) const;
    Diffs bisectSplit(View oldText, View newText, Index x, Index y,
                      Clock::time_point deadline) const;

    Options m_options;
};

using Differ = BasicDiffer<char32_t>;

} // namespace textdiff
