#pragma once

#include "components/textdiff/Options.h"
#include "components/textdiff/Text.h"

#include <chrono>
#include <vector>

namespace textdiff {

enum class Operation { Delete = -1, Equal = 0, Insert = 1 };

// One run of a diff: text deleted from the old text, inserted into the new one, or common to
// both.
struct Diff {
    Operation operation = Operation::Equal;
    Text text;

    bool operator==(const Diff &other) const = default;
};

using Diffs = std::vector<Diff>;

// The old text (equalities and deletions) and the new text (equalities and insertions).
Text sourceText(const Diffs &diffs);
Text resultText(const Diffs &diffs);
// Number of characters inserted, deleted or replaced.
Index levenshtein(const Diffs &diffs);
// Where a position of the old text lands in the new text.
Index translatePosition(const Diffs &diffs, Index position);

// Myers' O(ND) difference algorithm with the usual speed-ups: common ends trimmed, one text
// found inside the other, the half-match split (only with a time limit), a line-level first
// pass for long texts, and a middle-snake bisection that gives up at the deadline.
class Differ {
public:
    explicit Differ(const Options &options = {});

    // The differences between two texts, cleaned up only as far as merging neighbours; a line
    // pass is tried first on long texts when `lineMode` is set.
    Diffs diff(TextView oldText, TextView newText, bool lineMode = true) const;

private:
    using Clock = std::chrono::steady_clock;

    Diffs diffUntil(TextView oldText, TextView newText, bool lineMode,
                    Clock::time_point deadline) const;
    Diffs compute(TextView oldText, TextView newText, bool lineMode,
                  Clock::time_point deadline) const;
    Diffs lineDiff(TextView oldText, TextView newText, Clock::time_point deadline) const;
    Diffs bisect(TextView oldText, TextView newText, Clock::time_point deadline) const;
    Diffs bisectSplit(TextView oldText, TextView newText, Index x, Index y,
                      Clock::time_point deadline) const;

    Options m_options;
};

} // namespace textdiff
