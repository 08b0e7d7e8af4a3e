#include "components/textdiff/TextDiff.h"

#include "components/textdiff/DiffCleanup.h"
#include "components/textdiff/Match.h"

#include <algorithm>

namespace textdiff {

namespace {

// Code points in the first `utf16Index` code units (a split surrogate pair counts whole).
Index codePointIndex(const QString &text, qsizetype utf16Index) {
    utf16Index = std::clamp<qsizetype>(utf16Index, 0, text.size());
    Index count = 0;
    for (qsizetype i = 0; i < utf16Index; ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

qsizetype utf16Index(TextView text, Index codePoints) {
    qsizetype units = 0;
    for (Index i = 0; i < codePoints && i < length(text); ++i)
        units += text[static_cast<std::size_t>(i)] > 0xFFFF ? 2 : 1;
    return units;
}

} // namespace

QList<Change> diff(const QString &oldText, const QString &newText, const Options &options) {
    Diffs diffs = Differ(options).diff(toText(oldText), toText(newText));
    DiffCleanup::semantic(diffs);
    QList<Change> changes;
    changes.reserve(static_cast<qsizetype>(diffs.size()));
    for (const Diff &d : diffs)
        changes.append(Change{d.operation, toQString(d.text)});
    return changes;
}

qsizetype match(const QString &text, const QString &pattern, qsizetype expected,
                const Options &options) {
    const Text codePoints = toText(text);
    const Index found = Matcher(options).match(SplitText(codePoints), toText(pattern),
                                               codePointIndex(text, expected));
    return found == -1 ? -1 : utf16Index(codePoints, found);
}

Patches makePatches(const QString &oldText, const QString &newText, const Options &options) {
    return Patcher(options).make(toText(oldText), toText(newText));
}

bool AppliedPatches::allApplied() const {
    return std::all_of(applied.begin(), applied.end(), [](bool ok) { return ok; });
}

AppliedPatches applyPatches(const Patches &patches, const QString &text, const Options &options) {
    const PatchResult result = Patcher(options).apply(patches, text);
    AppliedPatches applied;
    applied.text = toQString(result.text);
    for (bool ok : result.applied)
        applied.applied.append(ok);
    return applied;
}

} // namespace textdiff
