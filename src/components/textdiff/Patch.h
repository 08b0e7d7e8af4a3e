#pragma once

#include "components/textdiff/Diff.h"
#include "components/textdiff/Options.h"
#include "components/textdiff/SplitText.h"

#include <optional>
#include <vector>

namespace textdiff {

// One hunk: the diffs of a change with some unchanged text around it, and where it lies in the
// old text (start1, length1) and in the new one (start2, length2). Starts count from 0.
template <typename Char>
struct BasicPatch {
    BasicDiffs<Char> diffs;
    Index start1 = 0;
    Index start2 = 0;
    Index length1 = 0;
    Index length2 = 0;

    bool operator==(const BasicPatch &other) const = default;
};

template <typename Char>
using BasicPatches = std::vector<BasicPatch<Char>>;

using Patch = BasicPatch<char32_t>;
using Patches = BasicPatches<char32_t>;

// The same patches over another character type (every character must fit it).
template <typename To, typename From>
BasicPatches<To> convertPatches(const BasicPatches<From> &patches);
// Whether any patch holds a character beyond the Basic Multilingual Plane.
bool hasWideCharacters(const Patches &patches);

// What to do with a change that the text already holds (when a merge meets the same edit made
// on both sides).
enum class AppliedChange {
    // Apply it again, as plain patching does.
    ApplyAgain,
    // Leave it as it is and count the patch as applied.
    Keep,
};

template <typename Char>
struct BasicPatchResult {
    BasicTextBuffer<Char> text;
    std::vector<bool> applied;
};

using PatchResult = BasicPatchResult<char32_t>;

// Makes patches that turn one text into another and applies them, fuzzily, to a third text.
template <typename Char>
class BasicPatcher {
public:
    using View = BasicTextView<Char>;
    using Text = BasicText<Char>;
    using Diffs = BasicDiffs<Char>;
    using Patch = BasicPatch<Char>;
    using Patches = BasicPatches<Char>;
    using PatchResult = BasicPatchResult<Char>;

    explicit BasicPatcher(const Options &options = {});

    // Patches from `oldText` to `newText`, made from a semantically cleaned-up diff.
    Patches make(View oldText, View newText) const;
    // The same for texts whose common ends are known.
    Patches make(View oldText, View newText, CommonEnds ends) const;
    // Patches from `oldText` along `diffs`.
    Patches make(View oldText, const Diffs &diffs) const;
    // Patches from `oldText` to `newText` along `diffs`, which describe the two.
    Patches make(View oldText, View newText, const Diffs &diffs) const;
    // The diff patches are made from: semantically cleaned up, then made cheaper to apply. It
    // may borrow from the two texts.
    Diffs cleanDiff(View oldText, View newText) const;

    // Applies each patch where its old text matches best near where it is expected; one flag
    // per patch tells whether it found a place.
    PatchResult apply(const Patches &patches, View text,
                      AppliedChange appliedChange = AppliedChange::ApplyAgain) const;
    // The same for a QString, converted straight into the working buffer (which for UTF-16
    // units requires a string without surrogates).
    PatchResult apply(const Patches &patches, const QString &text,
                      AppliedChange appliedChange = AppliedChange::ApplyAgain) const;
    // The same for UTF-16 units of a QString that may hold surrogates, checked as it is copied
    // into the working buffer: nothing when it holds any (nor ever for code points).
    std::optional<PatchResult>
    applyToUnits(const Patches &patches, const QString &text,
                 AppliedChange appliedChange = AppliedChange::ApplyAgain) const;

    // Splits patches whose old text is longer than the matcher's bit width.
    void splitLong(Patches &patches) const;
    // Adds unlikely characters around the first and last patch so that edits at the very
    // start or end of a text still have context to match; returns the padding used.
    Text addPadding(Patches &patches) const;

private:
    int margin() const;
    Diffs cleaned(Diffs diffs) const;
    Patches splitPatch(const Patch &big, Index patchSize, Index marginSize) const;
    std::optional<PatchResult> applyPadded(const Patches &input, View text,
                                           AppliedChange appliedChange,
                                           typename BasicGapText<Char>::SourceCheck check =
                                               BasicGapText<Char>::SourceCheck::None) const;
    Index readsBefore(Index expected, Index oldLength) const;
    bool apply(BasicGapText<Char> &buffer, const Patch &patch, Index &delta,
               bool keepApplied) const;
    bool holdsApplied(const BasicSplitText<Char> &text, const Patch &patch, Index &delta) const;
    Index findApplied(const BasicSplitText<Char> &text, const Patch &patch, View oldText,
                      Index expected) const;

    Options m_options;
};

using Patcher = BasicPatcher<char32_t>;

} // namespace textdiff
