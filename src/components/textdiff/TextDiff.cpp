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

template <typename Char>
QList<Change> changesOf(BasicDiffs<Char> diffs) {
    DiffCleanup::semantic(diffs);
    QList<Change> changes;
    changes.reserve(static_cast<qsizetype>(diffs.size()));
    for (const BasicDiff<Char> &d : diffs)
        changes.append(Change{d.operation, toQString(d.text)});
    return changes;
}

AppliedPatches appliedPatches(const QString &text, const std::vector<bool> &flags) {
    AppliedPatches applied;
    applied.text = text;
    for (bool ok : flags)
        applied.applied.append(ok);
    return applied;
}

} // namespace

// Texts without surrogates are worked on in place as UTF-16 units, which are then their
// characters; others are converted to code points first.

QList<Change> diff(const QString &oldText, const QString &newText, const Options &options) {
    if (!hasSurrogates(oldText) && !hasSurrogates(newText))
        return changesOf(
            BasicDiffer<char16_t>(options).diff(narrowView(oldText), narrowView(newText)));
    const Text oldCodePoints = toText(oldText);
    const Text newCodePoints = toText(newText);
    return changesOf(Differ(options).diff(oldCodePoints, newCodePoints));
}

qsizetype match(const QString &text, const QString &pattern, qsizetype expected,
                const Options &options) {
    if (!hasSurrogates(text) && !hasSurrogates(pattern)) {
        const NarrowTextView units = narrowView(text);
        return BasicMatcher<char16_t>(options).match(
            BasicSplitText<char16_t>(units), narrowView(pattern),
            std::clamp<qsizetype>(expected, 0, text.size()));
    }
    const Text codePoints = toText(text);
    const Index found = Matcher(options).match(SplitText(codePoints), toText(pattern),
                                               codePointIndex(text, expected));
    return found == -1 ? -1 : utf16Index(codePoints, found);
}

Patches makePatches(const QString &oldText, const QString &newText, const Options &options) {
    const NarrowTextView oldUnits = narrowView(oldText);
    const NarrowTextView newUnits = narrowView(newText);
    if (const auto ends = commonEndsWithoutSurrogates(oldUnits, newUnits))
        return convertPatches<char32_t>(
            BasicPatcher<char16_t>(options).make(oldUnits, newUnits, *ends));
    return Patcher(options).make(toText(oldText), toText(newText));
}

bool AppliedPatches::allApplied() const {
    return std::all_of(applied.begin(), applied.end(), [](bool ok) { return ok; });
}

AppliedPatches applyPatches(const Patches &patches, const QString &text, const Options &options) {
    if (!hasWideCharacters(patches)) {
        if (const auto result = BasicPatcher<char16_t>(options).applyToUnits(
                convertPatches<char16_t>(patches), text))
            return appliedPatches(toQString(result->text), result->applied);
    }
    const PatchResult result = Patcher(options).apply(patches, text);
    return appliedPatches(toQString(result.text), result.applied);
}

} // namespace textdiff
