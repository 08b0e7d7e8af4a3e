#include "components/textdiff/Merge3.h"

#include "components/textdiff/Patch.h"

#include <algorithm>

namespace textdiff {

MergeResult merge3(const QString &base, const QString &changed, const QString &target,
                   const Options &options) {
    if (changed == target || base == changed)
        return {target, true};
    const Patcher patcher(options);
    const Patches patches = patcher.make(toText(base), toText(changed));
    const PatchResult applied = patcher.apply(patches, target, AppliedChange::Keep);
    const bool clean =
        std::all_of(applied.applied.begin(), applied.applied.end(), [](bool ok) { return ok; });
    return {toQString(applied.text), clean};
}

} // namespace textdiff
