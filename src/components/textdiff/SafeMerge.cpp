#include "components/textdiff/SafeMerge.h"

#include "components/textdiff/EditMerge.h"
#include "components/textdiff/Patch.h"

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

template <typename Char, typename TextOf>
MergeResult mergeAs(const QString &base, const QString &changed, const QString &target,
                    const Options &options, TextOf textOf) {
    const MergeResult conflict{target, false};
    const auto baseText = textOf(base);
    const auto changedText = textOf(changed);
    const auto targetText = textOf(target);
    const BasicPatcher<Char> patcher(options);
    const BasicEditMerge<Char> edits(baseText, changedText, targetText);
    const BasicDiffs<Char> ourDiffs = patcher.cleanDiff(baseText, changedText);
    const std::optional<BasicText<Char>> exact = edits.merge(
        edits.editsOf(ourDiffs), edits.editsOf(patcher.cleanDiff(baseText, targetText)));
    if (!exact)
        return conflict;
    const BasicPatchResult<Char> merged =
        patcher.apply(patcher.make(baseText, changedText, ourDiffs), target, AppliedChange::Keep);
    if (viewOf<Char>(merged.text) != *exact)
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
