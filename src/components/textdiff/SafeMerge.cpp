#include "components/textdiff/SafeMerge.h"

#include "components/textdiff/EditMerge.h"
#include "components/textdiff/Patch.h"

#include <algorithm>
#include <type_traits>

namespace textdiff {

namespace {

template <typename Char>
BasicTextView<Char> viewOf(const BasicTextBuffer<Char> &text) {
    if constexpr (std::is_same_v<Char, char16_t>)
        return narrowView(text);
    else
        return text;
}

// The diff from `base` to `other` made on both texts read backwards, turned round: where equal
// stretches repeat, it settles the tie the other way than the forward diff.
template <typename Char>
BasicDiffs<Char> backwardDiff(const BasicPatcher<Char> &patcher, BasicTextView<Char> base,
                              BasicTextView<Char> other) {
    const BasicText<Char> baseBackwards(base.rbegin(), base.rend());
    const BasicText<Char> otherBackwards(other.rbegin(), other.rend());
    const BasicDiffs<Char> backwards = patcher.cleanDiff(baseBackwards, otherBackwards);
    BasicDiffs<Char> diffs;
    diffs.reserve(backwards.size());
    for (auto diff = backwards.rbegin(); diff != backwards.rend(); ++diff)
        diffs.push_back({diff->operation,
                         BasicText<Char>(diff->text.view().rbegin(), diff->text.view().rend())});
    return diffs;
}

template <typename Char, typename TextOf>
MergeResult mergeAs(const QString &base, const QString &changed, const QString &target,
                    const Options &options, TextOf textOf) {
    const MergeResult conflict{target, false};
    const auto baseText = textOf(base);
    const auto changedText = textOf(changed);
    const auto targetText = textOf(target);
    const BasicPatcher<Char> patcher(options);
    const BasicEditMerge<Char> edits(baseText, changedText, targetText);
    const auto exactMerge = [&](const BasicDiffs<Char> &ours, const BasicDiffs<Char> &theirs) {
        return edits.merge(edits.editsOf(ours), edits.editsOf(theirs));
    };
    // Both ways of aligning repeated text must give the same merge: a word kept by one alignment
    // and dropped by the other was no sure anchor.
    const BasicDiffs<Char> ourDiffs = patcher.cleanDiff(baseText, changedText);
    const std::optional<BasicText<Char>> exact =
        exactMerge(ourDiffs, patcher.cleanDiff(baseText, targetText));
    if (!exact || exactMerge(backwardDiff<Char>(patcher, baseText, changedText),
                             backwardDiff<Char>(patcher, baseText, targetText)) != exact)
        return conflict;
    const BasicPatchResult<Char> merged =
        patcher.apply(patcher.make(baseText, changedText, ourDiffs), target, AppliedChange::Keep);
    const bool clean =
        std::all_of(merged.applied.begin(), merged.applied.end(), [](bool ok) { return ok; });
    if (!clean || viewOf<Char>(merged.text) != *exact)
        return conflict;
    return {toQString(merged.text), true};
}

} // namespace

MergeResult safeMerge(const QString &base, const QString &changed, const QString &target,
                      const Options &options) {
    if (changed == target || base == changed)
        return {target, true};
    if (base == target)
        return {changed, true};
    if (!hasSurrogates(base) && !hasSurrogates(changed) && !hasSurrogates(target))
        return mergeAs<char16_t>(base, changed, target, options, narrowView);
    return mergeAs<char32_t>(base, changed, target, options,
                             [](const QString &text) { return toText(text); });
}

} // namespace textdiff
