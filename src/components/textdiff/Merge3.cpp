#include "components/textdiff/Merge3.h"

#include "components/textdiff/Patch.h"

#include <algorithm>

namespace textdiff {

namespace {

template <typename Char, typename TextOf>
MergeResult mergeAs(const QString &base, const QString &changed, const QString &target,
                    const Options &options, TextOf textOf) {
    const BasicPatcher<Char> patcher(options);
    const BasicPatches<Char> patches = patcher.make(textOf(base), textOf(changed));
    const BasicPatchResult<Char> applied = patcher.apply(patches, target, AppliedChange::Keep);
    const bool clean =
        std::all_of(applied.applied.begin(), applied.applied.end(), [](bool ok) { return ok; });
    return {toQString(applied.text), clean};
}

} // namespace

MergeResult merge3(const QString &base, const QString &changed, const QString &target,
                   const Options &options) {
    if (changed == target || base == changed)
        return {target, true};
    // Texts without surrogates are merged in place as UTF-16 units.
    if (!hasSurrogates(base) && !hasSurrogates(changed) && !hasSurrogates(target))
        return mergeAs<char16_t>(base, changed, target, options, narrowView);
    return mergeAs<char32_t>(base, changed, target, options,
                             [](const QString &text) { return toText(text); });
}

} // namespace textdiff
