#include "components/textdiff/Patch.h"

#include "components/textdiff/DiffCleanup.h"
#include "components/textdiff/Match.h"
#include "components/textdiff/OccurrenceIndex.h"
#include "components/textdiff/PatternOccurrences.h"
#include "components/textdiff/SplitText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace textdiff {

namespace {

template <typename Char>
BasicTextView<Char> sub(BasicTextView<Char> text, Index position, Index n = -1) {
    if (n < 0)
        return text.substr(static_cast<std::size_t>(position));
    return text.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(n));
}

template <typename Char>
BasicTextView<Char> sub(const BasicText<Char> &text, Index position, Index n = -1) {
    return sub(BasicTextView<Char>(text), position, n);
}

template <typename Char>
BasicTextView<Char> sub(const TextPiece<Char> &text, Index position, Index n = -1) {
    return sub(text.view(), position, n);
}

// Texts this long get an index for the uniqueness test of patch contexts, which otherwise
// scans the whole text for every patch.
constexpr Index IndexedLength = 16384;
constexpr Index IndexedSearches = 16;

// How many patches the diffs make: a run of edits makes one, up to an equality that ends it.
template <typename Char>
Index countHunks(const BasicDiffs<Char> &diffs, Index contextLimit) {
    Index hunks = 0;
    bool open = false;
    for (const BasicDiff<Char> &diff : diffs) {
        if (diff.operation != Operation::Equal) {
            open = true;
        } else if (open && length(diff.text) >= contextLimit) {
            ++hunks;
            open = false;
        }
    }
    return hunks + (open ? 1 : 0);
}

// The text a patch's context is taken from while patches are made: the new text up to the end
// of the previous patch, the old text from there on.
template <typename Char>
class ContextText {
public:
    using View = BasicTextView<Char>;

    // `hunks`: how many patches will be made, each testing its context at least once;
    // `widestPattern`: the longest pattern that will be tested.
    ContextText(View oldText, View newText, Index hunks, Index widestPattern)
        : m_old(oldText)
        , m_new(newText)
        , m_text(oldText)
        , m_hunksLeft(hunks)
        , m_widestPattern(std::max<Index>(widestPattern, 1)) {}

    const BasicSplitText<Char> &text() const { return m_text; }

    // Old text [oldStart, oldEnd) became new text [newStart, newEnd); edits are reported in
    // order, before the boundary moves past them.
    void addEdit(Index oldStart, Index oldEnd, Index newStart, Index newEnd) {
        if (!m_edits.empty() && m_edits.back().oldEnd == oldStart &&
            m_edits.back().newEnd == newStart) {
            m_edits.back().oldEnd = oldEnd;
            m_edits.back().newEnd = newEnd;
        } else {
            m_edits.push_back({oldStart, oldEnd, newStart, newEnd});
        }
    }

    void moveBoundary(Index newEnd, Index oldStart) {
        --m_hunksLeft;
        m_newEnd = newEnd;
        m_oldStart = oldStart;
        m_text = BasicSplitText<Char>(sub(m_new, 0, newEnd), sub(m_old, oldStart));
    }

    // Every occurrence in the old text of the patterns that will be tested, found beforehand.
    void knowPatterns(const PatternOccurrences<Char> *known) { m_known = known; }

    bool occursMoreThanOnce(View pattern) {
        const Index m = length(pattern);
        const bool listed = m_known != nullptr && m_known->lists(pattern);
        if (!listed && (m < OccurrenceIndex<Char>::MinimumPattern || !worthIndexing())) {
            const Index first = m_text.find(pattern);
            const Index second = first == -1 ? -1 : m_text.find(pattern, first + 1);
            m_scanned += second == -1 ? m_text.size() : second;
            return second != -1;
        }
        if (!listed && !m_oldIndex)
            m_oldIndex.emplace(m_old);
        const auto countInOld = [&](Index first, Index last, int limit, auto accept) {
            return listed ? m_known->count(pattern, first, last, limit, accept)
                          : m_oldIndex->count(pattern, first, last, limit, accept);
        };
        // Occurrences across the boundary, then in the old text after it, then in the new text
        // before it: where that stretch is unchanged from the old text, the old text's
        // occurrences are those; around the edits, the new text is searched.
        int found = 0;
        for (Index x = std::max<Index>(0, m_newEnd - m + 1); x < m_newEnd && found < 2; ++x) {
            if (m_text.matchesAt(x, pattern))
                ++found;
        }
        if (found < 2)
            found +=
                countInOld(m_oldStart, length(m_old) - m, 2 - found, [](Index) { return true; });
        if (found < 2)
            found += countInOld(0, m_oldStart - m, 2 - found,
                                [&](Index start) { return unchangedInOld(start, m); });
        if (found < 2)
            found += countAroundEdits(pattern, 2 - found);
        return found >= 2;
    }

private:
    struct Edit {
        Index oldStart, oldEnd, newStart, newEnd;
    };

    // An index costs about as much as IndexedSearches plain searches through the whole text
    // (its memory is fresh, while a search only reads): it pays off when more patches are to
    // come, or once plain searches have read the text many times over after all.
    bool worthIndexing() const {
        return m_oldIndex ||
               (length(m_old) >= IndexedLength &&
                (m_hunksLeft > IndexedSearches || m_scanned > IndexedSearches * m_text.size()) &&
                length(m_old) <= std::numeric_limits<std::uint32_t>::max());
    }

    // Whether old text [start, start + m) is also in the new text, untouched by any edit (an
    // insertion strictly inside it breaks it; one at either end does not).
    bool unchangedInOld(Index start, Index m) const {
        const auto after =
            std::lower_bound(m_edits.begin(), m_edits.end(), start + m,
                             [](const Edit &edit, Index end) { return edit.oldStart < end; });
        return after == m_edits.begin() || start >= std::prev(after)->oldEnd;
    }

    // Occurrences in the new text before the boundary that overlap an edit's new text or span
    // a deletion, counted up to `limit`. Their starts are filed by their first characters as the
    // boundary passes the edits.
    int countAroundEdits(View pattern, int limit) {
        fileEditedStarts();
        const Index m = length(pattern);
        int found = 0;
        for (std::int32_t entry = m_firstStart[startHash(pattern.data())]; entry != -1;
             entry = m_nextStart[static_cast<std::size_t>(entry)]) {
            const Index start = m_starts[static_cast<std::size_t>(entry)];
            if (start <= m_newEnd - m &&
                m_new.compare(static_cast<std::size_t>(start), pattern.size(), pattern) == 0 &&
                !unchangedInNew(start, m) && ++found >= limit)
                return found;
        }
        return found;
    }

    // Files every start of a pattern (no longer than the widest tested) that reaches into an
    // edit before the boundary.
    void fileEditedStarts() {
        for (; m_filedEdits < m_edits.size() && m_edits[m_filedEdits].newStart < m_newEnd;
             ++m_filedEdits) {
            const Edit &edit = m_edits[m_filedEdits];
            const Index from =
                std::max({m_filedUpTo, edit.newStart - m_widestPattern + 1, Index(0)});
            const Index to = std::min(edit.newEnd - 1, length(m_new) - StartGram);
            for (Index start = from; start <= to; ++start) {
                const std::uint32_t hash = startHash(m_new.data() + start);
                m_starts.push_back(start);
                m_nextStart.push_back(m_firstStart[hash]);
                m_firstStart[hash] = static_cast<std::int32_t>(m_starts.size() - 1);
            }
            m_filedUpTo = std::max(m_filedUpTo, to + 1);
        }
    }

    // Whether new text [start, start + m) comes unchanged from the old text.
    bool unchangedInNew(Index start, Index m) const {
        const auto after =
            std::lower_bound(m_edits.begin(), m_edits.end(), start + m,
                             [](const Edit &edit, Index end) { return edit.newStart < end; });
        return after == m_edits.begin() || start >= std::prev(after)->newEnd;
    }

    static constexpr Index StartGram = 4;
    static constexpr int StartHashBits = 12;

    static std::uint32_t startHash(const Char *text) {
        std::uint64_t packed = 0;
        for (Index i = 0; i < StartGram; ++i)
            packed = (packed << 21) ^ text[i];
        return static_cast<std::uint32_t>((packed * 0x9E3779B97F4A7C15ULL) >> (64 - StartHashBits));
    }

    View m_old;
    View m_new;
    BasicSplitText<Char> m_text;
    Index m_hunksLeft = 0;
    Index m_scanned = 0;
    Index m_newEnd = 0;
    Index m_oldStart = 0;
    std::vector<Edit> m_edits;
    std::optional<OccurrenceIndex<Char>> m_oldIndex;
    const PatternOccurrences<Char> *m_known = nullptr;
    Index m_widestPattern = 1;
    std::size_t m_filedEdits = 0;
    Index m_filedUpTo = 0;
    std::vector<Index> m_starts;
    std::vector<std::int32_t> m_nextStart;
    std::vector<std::int32_t> m_firstStart =
        std::vector<std::int32_t>(std::size_t(1) << StartHashBits, -1);
};

// The patterns addContext tests, in turn, for a patch at `start` whose old text is `size`
// characters long: its old text, then with `margin` more characters on each side, as long as the
// pattern is shorter than `maxPattern` (the matcher's width) and still grows.
template <typename Char>
std::vector<BasicText<Char>> contextPatterns(const BasicSplitText<Char> &text, Index start,
                                             Index size, Index maxPattern, Index margin) {
    std::vector<BasicText<Char>> patterns;
    if (margin <= 0)
        return patterns;
    for (Index padding = 0;; padding += margin) {
        const Index from = std::max<Index>(0, start - padding);
        const Index to = std::min(start + size + padding, text.size());
        if (to - from >= maxPattern || (!patterns.empty() && to - from == length(patterns.back())))
            return patterns;
        patterns.push_back(text.slice(from, to - from));
    }
}

// Where the new text ends and the old text resumes in the text a patch's context is sought in:
// the new text up to the end of the previous patch, the old text from there on.
struct Boundary {
    Index newEnd = 0;
    Index oldStart = 0;
};

// The patterns that the context of each patch may test, each in the text before its boundary.
template <typename Char>
std::vector<std::vector<BasicText<Char>>>
testedPatterns(const BasicPatches<Char> &patches, const std::vector<Boundary> &boundaries,
               BasicTextView<Char> oldText, BasicTextView<Char> newText, Index maxPattern,
               Index margin) {
    std::vector<std::vector<BasicText<Char>>> families;
    for (std::size_t i = 0; i < patches.size(); ++i) {
        const BasicSplitText<Char> text(sub(newText, 0, boundaries[i].newEnd),
                                        sub(oldText, boundaries[i].oldStart));
        families.push_back(
            contextPatterns(text, patches[i].start2, patches[i].length1, maxPattern, margin));
    }
    return families;
}

// Grows the context around a patch until its old text occurs only once in the text (or reaches
// the matcher's width), then adds one more margin.
template <typename Char>
void addContext(BasicPatch<Char> &patch, ContextText<Char> &context, Index maxPattern,
                Index margin) {
    using Diff = BasicDiff<Char>;
    using Text = BasicText<Char>;
    const BasicSplitText<Char> &text = context.text();
    if (text.size() == 0)
        return;
    Index padding = 0;
    for (const auto &pattern :
         contextPatterns(text, patch.start2, patch.length1, maxPattern, margin)) {
        if (!context.occursMoreThanOnce(pattern))
            break;
        padding += margin;
    }
    padding += margin;
    const Index prefixStart = std::max<Index>(0, patch.start2 - padding);
    const Text prefix = text.slice(prefixStart, patch.start2 - prefixStart);
    if (!prefix.empty())
        patch.diffs.insert(patch.diffs.begin(), Diff{Operation::Equal, prefix});
    const Text suffix = text.slice(patch.start2 + patch.length1, padding);
    if (!suffix.empty())
        patch.diffs.push_back(Diff{Operation::Equal, suffix});
    patch.start1 -= length(prefix);
    patch.start2 -= length(prefix);
    patch.length1 += length(prefix) + length(suffix);
    patch.length2 += length(prefix) + length(suffix);
}

// The last `n` characters of the new text of `diffs`.
template <typename Char>
BasicText<Char> resultTail(const BasicDiffs<Char> &diffs, Index n) {
    BasicText<Char> tail;
    for (auto it = diffs.rbegin(); it != diffs.rend() && length(tail) < n; ++it) {
        if (it->operation == Operation::Delete)
            continue;
        const Index take = std::min(n - length(tail), length(it->text));
        tail.insert(0, sub(it->text, length(it->text) - take));
    }
    return tail;
}

// Reads a patch's diffs from the front, a piece at a time.
template <typename Char>
class DiffCursor {
public:
    explicit DiffCursor(const BasicDiffs<Char> &diffs)
        : m_diffs(diffs) {}

    bool atEnd() const { return m_index >= m_diffs.size(); }
    Operation operation() const { return m_diffs[m_index].operation; }
    BasicTextView<Char> text() const { return sub(m_diffs[m_index].text, m_offset); }
    void advance(Index count) {
        if (count >= length(text())) {
            ++m_index;
            m_offset = 0;
        } else {
            m_offset += count;
        }
    }
    // The first `n` characters of the old text still ahead.
    BasicText<Char> sourceHead(Index n) const {
        BasicText<Char> head;
        for (std::size_t i = m_index; i < m_diffs.size() && length(head) < n; ++i) {
            if (m_diffs[i].operation == Operation::Insert)
                continue;
            const BasicTextView<Char> text = sub(m_diffs[i].text, i == m_index ? m_offset : 0);
            head.append(sub(text, 0, std::min(n - length(head), length(text))));
        }
        return head;
    }

private:
    const BasicDiffs<Char> &m_diffs;
    std::size_t m_index = 0;
    Index m_offset = 0;
};

} // namespace

template <typename Char>
BasicPatcher<Char>::BasicPatcher(const Options &options)
    : m_options(options) {}

template <typename Char>
int BasicPatcher<Char>::margin() const {
    return std::max(m_options.patchMargin, 0);
}

template <typename Char>
auto BasicPatcher<Char>::make(View oldText, View newText) const -> Patches {
    return make(oldText, newText, cleanDiff(oldText, newText));
}

template <typename Char>
auto BasicPatcher<Char>::make(View oldText, View newText, CommonEnds ends) const -> Patches {
    return make(oldText, newText,
                cleaned(BasicDiffer<Char>(m_options).diff(oldText, newText, true, ends)));
}

template <typename Char>
auto BasicPatcher<Char>::cleanDiff(View oldText, View newText) const -> Diffs {
    return cleaned(BasicDiffer<Char>(m_options).diff(oldText, newText, true));
}

template <typename Char>
auto BasicPatcher<Char>::cleaned(Diffs diffs) const -> Diffs {
    if (diffs.size() > 2) {
        DiffCleanup::semantic(diffs);
        DiffCleanup::efficiency(diffs, m_options.diffEditCost);
    }
    return diffs;
}

template <typename Char>
auto BasicPatcher<Char>::make(View oldText, const Diffs &diffs) const -> Patches {
    return make(oldText, resultText(diffs), diffs);
}

template <typename Char>
auto BasicPatcher<Char>::make(View oldText, View newText, const Diffs &diffs) const -> Patches {
    using Diff = BasicDiff<Char>;
    Patches patches;
    if (diffs.empty())
        return patches;
    const Index contextLimit = 2 * margin();
    Patch patch;
    // Positions in the text as it stands before the current patch (earlier patches applied),
    // in the new text, and in the old text.
    Index count1 = 0;
    Index count2 = 0;
    Index oldPosition = 0;
    const Index maxPattern = BasicMatcher<Char>(m_options).maxBits() - 2 * margin();
    ContextText<Char> before(oldText, newText, countHunks(diffs, contextLimit), maxPattern);
    std::vector<Boundary> boundaries;
    Boundary boundary;
    for (std::size_t x = 0; x < diffs.size(); ++x) {
        const Diff &diff = diffs[x];
        const Index size = length(diff.text);
        if (patch.diffs.empty() && diff.operation != Operation::Equal) {
            patch.start1 = count1;
            patch.start2 = count2;
        }
        if (diff.operation == Operation::Insert) {
            patch.diffs.push_back(diff);
            patch.length2 += size;
            before.addEdit(oldPosition, oldPosition, count2, count2 + size);
        } else if (diff.operation == Operation::Delete) {
            patch.length1 += size;
            patch.diffs.push_back(diff);
            before.addEdit(oldPosition, oldPosition + size, count2, count2);
        } else if (size <= contextLimit && !patch.diffs.empty() && x + 1 != diffs.size()) {
            // A short equality inside a hunk stays in it.
            patch.diffs.push_back(diff);
            patch.length1 += size;
            patch.length2 += size;
        }
        if (diff.operation == Operation::Equal && size >= contextLimit && !patch.diffs.empty()) {
            // A long equality ends the hunk.
            patches.push_back(std::move(patch));
            boundaries.push_back(boundary);
            patch = Patch();
            boundary = {count2, oldPosition};
            count1 = count2;
        }
        if (diff.operation != Operation::Insert) {
            count1 += size;
            oldPosition += size;
        }
        if (diff.operation != Operation::Delete)
            count2 += size;
    }
    if (!patch.diffs.empty()) {
        patches.push_back(std::move(patch));
        boundaries.push_back(boundary);
    }
    // The contexts, once every edit is known. With few patches, the patterns they test are
    // looked up in the old text all in one pass; with many, an index of the old text serves.
    std::optional<PatternOccurrences<Char>> known;
    if (static_cast<Index>(patches.size()) <= IndexedSearches) {
        known.emplace(oldText, testedPatterns(patches, boundaries, oldText, newText, maxPattern,
                                              Index(margin())));
        before.knowPatterns(&*known);
    }
    for (std::size_t i = 0; i < patches.size(); ++i) {
        if (i > 0)
            before.moveBoundary(boundaries[i].newEnd, boundaries[i].oldStart);
        addContext(patches[i], before, maxPattern, margin());
    }
    // Patches outlive the texts they were made from.
    for (Patch &made : patches)
        ownTexts(made.diffs);
    return patches;
}

template <typename Char>
auto BasicPatcher<Char>::addPadding(Patches &patches) const -> Text {
    using Diff = BasicDiff<Char>;
    const Index paddingLength = margin();
    Text padding;
    for (Index i = 1; i <= paddingLength; ++i)
        padding.push_back(static_cast<Char>(i));
    if (patches.empty())
        return padding;
    for (Patch &patch : patches) {
        patch.start1 += paddingLength;
        patch.start2 += paddingLength;
    }

    Patch &first = patches.front();
    if (first.diffs.empty() || first.diffs.front().operation != Operation::Equal) {
        first.diffs.insert(first.diffs.begin(), Diff{Operation::Equal, padding});
        first.start1 -= paddingLength;
        first.start2 -= paddingLength;
        first.length1 += paddingLength;
        first.length2 += paddingLength;
    } else if (paddingLength > length(first.diffs.front().text)) {
        TextPiece<Char> &text = first.diffs.front().text;
        const Index extra = paddingLength - length(text);
        text.prepend(Text(sub(padding, length(text))));
        first.start1 -= extra;
        first.start2 -= extra;
        first.length1 += extra;
        first.length2 += extra;
    }

    Patch &last = patches.back();
    if (last.diffs.empty() || last.diffs.back().operation != Operation::Equal) {
        last.diffs.push_back(Diff{Operation::Equal, padding});
        last.length1 += paddingLength;
        last.length2 += paddingLength;
    } else if (paddingLength > length(last.diffs.back().text)) {
        TextPiece<Char> &text = last.diffs.back().text;
        const Index extra = paddingLength - length(text);
        text.append(Text(sub(padding, 0, extra)));
        last.length1 += extra;
        last.length2 += extra;
    }
    return padding;
}

template <typename Char>
void BasicPatcher<Char>::splitLong(Patches &patches) const {
    const Index patchSize = BasicMatcher<Char>(m_options).maxBits();
    const Index marginSize = margin();
    // Only as many patches as there were at the start are looked at, by position: the pieces of
    // a split patch take its place and push the later ones along.
    const std::size_t initialCount = patches.size();
    for (std::size_t x = 0; x < initialCount && x < patches.size(); ++x) {
        if (patches[x].length1 <= patchSize)
            continue;
        Patches pieces = splitPatch(patches[x], patchSize, marginSize);
        patches.erase(patches.begin() + static_cast<Index>(x));
        patches.insert(patches.begin() + static_cast<Index>(x),
                       std::make_move_iterator(pieces.begin()),
                       std::make_move_iterator(pieces.end()));
    }
}

template <typename Char>
auto BasicPatcher<Char>::splitPatch(const Patch &big, Index patchSize, Index marginSize) const
    -> Patches {
    using Diff = BasicDiff<Char>;
    Patches pieces;
    Index start1 = big.start1;
    Index start2 = big.start2;
    Text precontext;
    DiffCursor<Char> cursor(big.diffs);
    while (!cursor.atEnd()) {
        Patch patch;
        bool empty = true;
        patch.start1 = start1 - length(precontext);
        patch.start2 = start2 - length(precontext);
        if (!precontext.empty()) {
            patch.length1 = patch.length2 = length(precontext);
            patch.diffs.push_back(Diff{Operation::Equal, precontext});
        }
        while (!cursor.atEnd() && patch.length1 < patchSize - marginSize) {
            const Operation operation = cursor.operation();
            const View text = cursor.text();
            if (operation == Operation::Insert) {
                // Insertions cost no matching width.
                patch.length2 += length(text);
                start2 += length(text);
                patch.diffs.push_back(Diff{operation, Text(text)});
                cursor.advance(length(text));
                empty = false;
            } else if (operation == Operation::Delete && patch.diffs.size() == 1 &&
                       patch.diffs.front().operation == Operation::Equal &&
                       length(text) > 2 * patchSize) {
                // A long deletion goes whole into its own patch.
                patch.length1 += length(text);
                start1 += length(text);
                patch.diffs.push_back(Diff{operation, Text(text)});
                cursor.advance(length(text));
                empty = false;
            } else {
                const Index take =
                    std::clamp<Index>(patchSize - patch.length1 - marginSize, 0, length(text));
                patch.length1 += take;
                start1 += take;
                if (operation == Operation::Equal) {
                    patch.length2 += take;
                    start2 += take;
                } else {
                    empty = false;
                }
                patch.diffs.push_back(Diff{operation, Text(sub(text, 0, take))});
                cursor.advance(take);
            }
        }
        precontext = resultTail(patch.diffs, marginSize);
        const Text postcontext = cursor.sourceHead(marginSize);
        if (!postcontext.empty()) {
            patch.length1 += length(postcontext);
            patch.length2 += length(postcontext);
            if (!patch.diffs.empty() && patch.diffs.back().operation == Operation::Equal)
                patch.diffs.back().text.append(postcontext);
            else
                patch.diffs.push_back(Diff{Operation::Equal, postcontext});
        }
        if (!empty)
            pieces.push_back(std::move(patch));
    }
    return pieces;
}

// Where the new text of `patch` already stands near `expected` while its old text does not
// stand nearer (outside it), or -1.
template <typename Char>
Index BasicPatcher<Char>::findApplied(const BasicSplitText<Char> &text, const Patch &patch,
                                      View oldText, Index expected) const {
    const Text newText = resultText(patch.diffs);
    if (newText == oldText || newText.empty())
        return -1;
    const auto reach = static_cast<Index>(std::max(0.0, m_options.matchThreshold) *
                                          std::max(m_options.matchDistance, 0));
    const auto nearest = [&](View needle) {
        Index best = -1;
        for (Index p = text.find(needle, std::max<Index>(0, expected - reach));
             p != -1 && p <= expected + reach; p = text.find(needle, p + 1)) {
            if (best == -1 || std::abs(p - expected) < std::abs(best - expected))
                best = p;
            if (p >= expected)
                break;
        }
        return best;
    };
    const Index applied = nearest(newText);
    if (applied == -1)
        return -1;
    // The old text inside the new one (an insertion that repeats its neighbour) is no sign of
    // the change missing.
    const Index unapplied = nearest(oldText);
    const bool inside =
        unapplied >= applied && unapplied + length(oldText) <= applied + length(newText);
    if (unapplied != -1 && !inside &&
        std::abs(unapplied - expected) <= std::abs(applied - expected))
        return -1;
    return applied;
}

template <typename Char>
auto BasicPatcher<Char>::apply(const Patches &input, View text, AppliedChange appliedChange) const
    -> PatchResult {
    if (input.empty()) {
        typename BasicGapText<Char>::Buffer copy;
        appendTo(copy, text);
        return {copy, {}};
    }
    return *applyPadded(input, text, appliedChange);
}

template <typename Char>
auto BasicPatcher<Char>::apply(const Patches &input, const QString &text,
                               AppliedChange appliedChange) const -> PatchResult {
    if constexpr (std::is_same_v<Char, char16_t>) {
        Q_ASSERT(!hasSurrogates(text));
        return apply(input, narrowView(text), appliedChange);
    } else {
        if (input.empty())
            return {toText(text), {}};
        const Text codePoints = toText(text);
        return *applyPadded(input, codePoints, appliedChange);
    }
}

template <typename Char>
auto BasicPatcher<Char>::applyToUnits(const Patches &input, const QString &text,
                                      AppliedChange appliedChange) const
    -> std::optional<PatchResult> {
    if constexpr (std::is_same_v<Char, char16_t>) {
        if (input.empty() && hasSurrogates(text))
            return std::nullopt;
        if (input.empty())
            return PatchResult{text, {}};
        return applyPadded(input, narrowView(text), appliedChange,
                           BasicGapText<Char>::SourceCheck::NoSurrogates);
    } else {
        return std::nullopt;
    }
}

// Applies the patches to `text` between paddings; nothing when the text fails `check`. The text
// is read in place, and copied only as far as the patches reach as they are applied in turn.
template <typename Char>
auto BasicPatcher<Char>::applyPadded(const Patches &input, View text, AppliedChange appliedChange,
                                     typename BasicGapText<Char>::SourceCheck check) const
    -> std::optional<PatchResult> {
    PatchResult result;
    Patches patches = input;
    const Text padding = addPadding(patches);
    const Index spare = length(text) / 16 + 1024;
    typename BasicGapText<Char>::Buffer head;
    head.reserve(spare + length(text) + 2 * length(padding));
    appendTo(head, padding);
    BasicGapText<Char> buffer(std::move(head), text, padding, check);

    // How far the text has drifted from where the patches expect it.
    Index delta = 0;
    if (appliedChange == AppliedChange::ApplyAgain) {
        splitLong(patches);
        for (const Patch &patch : patches)
            result.applied.push_back(apply(buffer, patch, delta, false));
    } else {
        // A change the text already holds is recognised whole, before a long patch is split:
        // a piece alone no longer sees the whole change and could find a place of its own.
        const Index bits = BasicMatcher<Char>(m_options).maxBits();
        for (const Patch &whole : patches) {
            const Patches pieces =
                whole.length1 > bits ? splitPatch(whole, bits, margin()) : Patches{whole};
            if (holdsApplied(buffer.view(), whole, delta)) {
                result.applied.insert(result.applied.end(), pieces.size(), true);
                continue;
            }
            for (const Patch &piece : pieces)
                result.applied.push_back(apply(buffer, piece, delta, pieces.size() > 1));
        }
    }
    result.text = buffer.take(length(padding));
    if (buffer.sourceRefused())
        return std::nullopt;
    return result;
}

// Whether the text holds the change of `patch` already, near where it is expected and not its
// old text; if so, `delta` moves to where it stands.
template <typename Char>
bool BasicPatcher<Char>::holdsApplied(const BasicSplitText<Char> &text, const Patch &patch,
                                      Index &delta) const {
    const Index expected = patch.start2 + delta;
    const Index applied = findApplied(text, patch, sourceText(patch.diffs), expected);
    if (applied == -1)
        return false;
    delta = applied - expected;
    return true;
}

// Where the text that placing a patch reads ends, for a patch whose old text is `oldLength`
// characters long and expected at `expected`: the matcher looks no further from the expected
// place than its distance and threshold allow, plus the length of the pattern (or of its tail).
// Without a distance it may look anywhere.
template <typename Char>
Index BasicPatcher<Char>::readsBefore(Index expected, Index oldLength) const {
    constexpr Index Anywhere = std::numeric_limits<Index>::max();
    if (m_options.matchDistance <= 0)
        return Anywhere;
    const double reach =
        std::floor(std::max(m_options.matchThreshold, 0.0) * m_options.matchDistance) + 1;
    if (reach > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return Anywhere;
    return std::max<Index>(expected, 0) + oldLength + static_cast<Index>(reach) +
           BasicMatcher<Char>(m_options).maxBits() + 1;
}

// Applies one patch (no longer than the matcher's width, or a long deletion) where its old text
// matches best; whether it found a place. With `keepApplied`, a change the text already holds
// is left as it is.
template <typename Char>
bool BasicPatcher<Char>::apply(BasicGapText<Char> &buffer, const Patch &patch, Index &delta,
                               bool keepApplied) const {
    if (keepApplied && holdsApplied(buffer.view(), patch, delta))
        return true;
    const BasicMatcher<Char> matcher(m_options);
    const Index bits = matcher.maxBits();
    const Index expected = patch.start2 + delta;
    const Text oldText = sourceText(patch.diffs);
    const BasicSplitText<Char> view = buffer.viewBefore(readsBefore(expected, length(oldText)));
    const typename BasicMatcher<Char>::Found found = matcher.locate(view, oldText, expected);
    if (found.start == -1) {
        // Later patches expect the text without this one.
        delta -= patch.length2 - patch.length1;
        return false;
    }
    const Index start = found.start;
    delta = start - expected;
    const Text foundText = found.tailStart == -1
                               ? view.slice(start, length(oldText))
                               : view.slice(start, found.tailStart + bits - start);
    if (oldText == foundText) {
        buffer.replace(start, length(oldText), resultText(patch.diffs));
        return true;
    }
    // An imperfect match: carry each edit over through a diff of the expected and the found
    // text.
    Diffs diffs = BasicDiffer<Char>(m_options).diff(oldText, foundText, false);
    if (length(oldText) > bits &&
        static_cast<double>(levenshtein(diffs)) / static_cast<double>(length(oldText)) >
            m_options.patchDeleteThreshold)
        return false;
    DiffCleanup::semanticLossless(diffs);
    Index index1 = 0;
    for (const BasicDiff<Char> &diff : patch.diffs) {
        Index index2 = 0;
        if (diff.operation != Operation::Equal)
            index2 = translatePosition(diffs, index1);
        const Index size = buffer.size();
        if (diff.operation == Operation::Insert) {
            buffer.replace(std::min(start + index2, size), 0, diff.text);
        } else if (diff.operation == Operation::Delete) {
            const Index from = std::min(start + index2, size);
            const Index to =
                std::min(start + translatePosition(diffs, index1 + length(diff.text)), size);
            if (to >= from)
                buffer.replace(from, to - from, {});
            else
                buffer.replace(from, 0, buffer.viewBefore(from).slice(to, from - to));
        }
        if (diff.operation != Operation::Delete)
            index1 += length(diff.text);
    }
    return true;
}

template <typename To, typename From>
BasicPatches<To> convertPatches(const BasicPatches<From> &patches) {
    BasicPatches<To> converted;
    converted.reserve(patches.size());
    for (const BasicPatch<From> &patch : patches) {
        BasicPatch<To> &to = converted.emplace_back();
        to.start1 = patch.start1;
        to.start2 = patch.start2;
        to.length1 = patch.length1;
        to.length2 = patch.length2;
        to.diffs.reserve(patch.diffs.size());
        for (const BasicDiff<From> &diff : patch.diffs)
            to.diffs.push_back({diff.operation, BasicText<To>(diff.text.begin(), diff.text.end())});
    }
    return converted;
}

bool hasWideCharacters(const Patches &patches) {
    for (const Patch &patch : patches) {
        for (const Diff &diff : patch.diffs) {
            if (hasWideCharacters(diff.text))
                return true;
        }
    }
    return false;
}

template BasicPatches<char16_t> convertPatches(const BasicPatches<char16_t> &);
template BasicPatches<char16_t> convertPatches(const BasicPatches<char32_t> &);
template BasicPatches<char32_t> convertPatches(const BasicPatches<char16_t> &);
template BasicPatches<char32_t> convertPatches(const BasicPatches<char32_t> &);
template class BasicPatcher<char16_t>;
template class BasicPatcher<char32_t>;

} // namespace textdiff
