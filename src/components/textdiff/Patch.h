#pragma once

#include "components/textdiff/Diff.h"
#include "components/textdiff/Options.h"

#include <vector>

namespace textdiff {

class SplitText;

// One hunk: the diffs of a change with some unchanged text around it, and where it lies in the
// old text (start1, length1) and in the new one (start2, length2). Starts count from 0.
struct Patch {
    Diffs diffs;
    Index start1 = 0;
    Index start2 = 0;
    Index length1 = 0;
    Index length2 = 0;

    bool operator==(const Patch &other) const = default;
};

using Patches = std::vector<Patch>;

// What to do with a change that the text already holds (when a merge meets the same edit made
// on both sides).
enum class AppliedChange {
    // Apply it again, as plain patching does.
    ApplyAgain,
    // Leave it as it is and count the patch as applied.
    Keep,
};

struct PatchResult {
    Text text;
    std::vector<bool> applied;
};

// Makes patches that turn one text into another and applies them, fuzzily, to a third text.
class Patcher {
public:
    explicit Patcher(const Options &options = {});

    // Patches from `oldText` to `newText`, made from a semantically cleaned-up diff.
    Patches make(TextView oldText, TextView newText) const;
    // Patches from `oldText` along `diffs`.
    Patches make(TextView oldText, const Diffs &diffs) const;

    // Applies each patch where its old text matches best near where it is expected; one flag
    // per patch tells whether it found a place.
    PatchResult apply(const Patches &patches, TextView text,
                      AppliedChange appliedChange = AppliedChange::ApplyAgain) const;
    // The same for a QString, converted straight into the working buffer.
    PatchResult apply(const Patches &patches, const QString &text,
                      AppliedChange appliedChange = AppliedChange::ApplyAgain) const;

    // Splits patches whose old text is longer than the matcher's bit width.
    void splitLong(Patches &patches) const;
    // Adds unlikely characters around the first and last patch so that edits at the very
    // start or end of a text still have context to match; returns the padding used.
    Text addPadding(Patches &patches) const;

private:
    int margin() const;
    Patches make(TextView oldText, TextView newText, const Diffs &diffs) const;
    Patches splitPatch(const Patch &big, Index patchSize, Index marginSize) const;
    template <typename AppendText>
    PatchResult applyPadded(const Patches &input, Index textLength, AppendText appendText,
                            AppliedChange appliedChange) const;
    Index findApplied(const SplitText &text, const Patch &patch, TextView oldText,
                      Index expected) const;

    Options m_options;
};

} // namespace textdiff
