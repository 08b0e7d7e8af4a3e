#include "components/textdiff/Diff.h"

#include "components/textdiff/DiffCleanup.h"
#include "components/textdiff/LineCoder.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace textdiff {

namespace {

// Above these counts of distinct lines the rest of a text is taken as one line, so the line
// codes stay within the range of code points.
constexpr std::size_t MaxLinesInOldText = 666666;
constexpr std::size_t MaxLinesInBothTexts = 1114111;

// Long texts are compared line by line first.
constexpr Index LineModeThreshold = 100;

template <typename Char>
struct HalfMatch {
    BasicTextView<Char> oldStart, oldEnd, newStart, newEnd, common;
};

template <typename Char>
struct LongAndShort {
    BasicTextView<Char> longText, shortText;
    bool oldIsLonger;
};

template <typename Char>
LongAndShort<Char> longAndShort(BasicTextView<Char> oldText, BasicTextView<Char> newText) {
    if (oldText.size() > newText.size())
        return {oldText, newText, true};
    return {newText, oldText, false};
}

template <typename Char>
BasicTextView<Char> sub(BasicTextView<Char> text, Index position, Index count = -1) {
    if (count < 0)
        return text.substr(static_cast<std::size_t>(position));
    return text.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(count));
}

template <typename Char>
BasicTextView<Char> sub(const BasicText<Char> &text, Index position, Index count = -1) {
    if (count < 0)
        return BasicTextView<Char>(text).substr(static_cast<std::size_t>(position));
    return BasicTextView<Char>(text).substr(static_cast<std::size_t>(position),
                                            static_cast<std::size_t>(count));
}

// The best common run around a quarter-length seed of the long text starting at `i`, when it
// covers at least half of the long text.
template <typename Char>
std::optional<HalfMatch<Char>> halfMatchAt(BasicTextView<Char> longText,
                                           BasicTextView<Char> shortText, Index i) {
    const BasicTextView<Char> seed = sub(longText, i, length(longText) / 4);
    std::optional<HalfMatch<Char>> best;
    Index bestLength = 0;
    for (Index j = find(shortText, seed); j != -1; j = find(shortText, seed, j + 1)) {
        // The seed itself is known to be common; the common run goes on from its end.
        const Index prefix = length(seed) + commonPrefix(sub(longText, i + length(seed)),
                                                         sub(shortText, j + length(seed)));
        const Index suffix = commonSuffix(sub(longText, 0, i), sub(shortText, 0, j));
        if (bestLength < suffix + prefix) {
            bestLength = suffix + prefix;
            best = HalfMatch<Char>{sub(longText, 0, i - suffix), sub(longText, i + prefix),
                                   sub(shortText, 0, j - suffix), sub(shortText, j + prefix),
                                   sub(shortText, j - suffix, suffix + prefix)};
        }
    }
    if (best && bestLength * 2 >= length(longText))
        return best;
    return std::nullopt;
}

// When both texts share a run at least half as long as the longer text, splits them around it.
// The result is not always the minimal diff, so it is only used with a time limit.
template <typename Char>
std::optional<HalfMatch<Char>> halfMatch(BasicTextView<Char> oldText, BasicTextView<Char> newText) {
    const auto [longText, shortText, oldIsLonger] = longAndShort(oldText, newText);
    if (longText.size() < 4 || length(shortText) * 2 < length(longText))
        return std::nullopt;
    const auto first = halfMatchAt(longText, shortText, (length(longText) + 3) / 4);
    const auto second = halfMatchAt(longText, shortText, (length(longText) + 1) / 2);
    if (!first && !second)
        return std::nullopt;
    HalfMatch<Char> match;
    if (!second)
        match = *first;
    else if (!first)
        match = *second;
    else
        match = first->common.size() > second->common.size() ? *first : *second;
    if (oldIsLonger)
        return match;
    return HalfMatch<Char>{match.newStart, match.newEnd, match.oldStart, match.oldEnd,
                           match.common};
}

// The furthest x reached on each diagonal of the edit graph, -1 where none yet. Only the
// diagonals reached so far are ever written, so a long text with few differences touches
// little memory.
class Frontier {
public:
    Frontier(Index size, Index offset)
        : m_values(new Index[static_cast<std::size_t>(size)])
        , m_size(size)
        , m_low(offset)
        , m_high(offset) {}

    // Makes [low, high) readable, new entries at -1.
    void reach(Index low, Index high) {
        low = std::max<Index>(low, 0);
        high = std::min(high, m_size);
        while (m_low > low)
            m_values[static_cast<std::size_t>(--m_low)] = -1;
        while (m_high < high)
            m_values[static_cast<std::size_t>(m_high++)] = -1;
    }
    Index get(Index i) const {
        return i >= m_low && i < m_high ? m_values[static_cast<std::size_t>(i)] : -1;
    }
    Index &operator[](Index i) { return m_values[static_cast<std::size_t>(i)]; }

private:
    std::unique_ptr<Index[]> m_values;
    Index m_size;
    Index m_low;
    Index m_high;
};

} // namespace

template <typename Char>
BasicText<Char> sourceText(const BasicDiffs<Char> &diffs) {
    BasicText<Char> text;
    for (const BasicDiff<Char> &diff : diffs) {
        if (diff.operation != Operation::Insert)
            text += diff.text;
    }
    return text;
}

template <typename Char>
BasicText<Char> resultText(const BasicDiffs<Char> &diffs) {
    BasicText<Char> text;
    for (const BasicDiff<Char> &diff : diffs) {
        if (diff.operation != Operation::Delete)
            text += diff.text;
    }
    return text;
}

template <typename Char>
Index levenshtein(const BasicDiffs<Char> &diffs) {
    Index total = 0;
    Index insertions = 0;
    Index deletions = 0;
    for (const BasicDiff<Char> &diff : diffs) {
        if (diff.operation == Operation::Insert) {
            insertions += length(diff.text);
        } else if (diff.operation == Operation::Delete) {
            deletions += length(diff.text);
        } else {
            total += std::max(insertions, deletions);
            insertions = deletions = 0;
        }
    }
    return total + std::max(insertions, deletions);
}

template <typename Char>
Index translatePosition(const BasicDiffs<Char> &diffs, Index position) {
    Index chars1 = 0;
    Index chars2 = 0;
    Index lastChars1 = 0;
    Index lastChars2 = 0;
    std::size_t x = 0;
    for (; x < diffs.size(); ++x) {
        if (diffs[x].operation != Operation::Insert)
            chars1 += length(diffs[x].text);
        if (diffs[x].operation != Operation::Delete)
            chars2 += length(diffs[x].text);
        if (chars1 > position)
            break;
        lastChars1 = chars1;
        lastChars2 = chars2;
    }
    if (x == diffs.size() && x > 0)
        --x;
    // A position inside a deletion lands where the deletion was.
    if (x < diffs.size() && diffs[x].operation == Operation::Delete)
        return lastChars2;
    return lastChars2 + (position - lastChars1);
}

template <typename Char>
BasicDiffer<Char>::BasicDiffer(const Options &options)
    : m_options(options) {}

template <typename Char>
auto BasicDiffer<Char>::diff(View oldText, View newText, bool lineMode) const -> Diffs {
    return diffUntil(oldText, newText, lineMode, deadlineFrom(m_options.diffTimeout));
}

template <typename Char>
auto BasicDiffer<Char>::diff(View oldText, View newText, bool lineMode, CommonEnds ends) const
    -> Diffs {
    return diffAround(oldText, newText, ends, lineMode, deadlineFrom(m_options.diffTimeout));
}

template <typename Char>
auto BasicDiffer<Char>::deadlineFrom(double timeout) -> Clock::time_point {
    if (timeout <= 0)
        return Clock::time_point::max();
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
}

template <typename Char>
auto BasicDiffer<Char>::diffUntil(View oldText, View newText, bool lineMode,
                                  Clock::time_point deadline) const -> Diffs {
    // The common start, measured a block at a time, also tells whether the texts are equal.
    const Index prefix = commonPrefix(oldText, newText);
    const Index suffix = commonSuffix(sub(oldText, prefix), sub(newText, prefix));
    return diffAround(oldText, newText, {prefix, suffix}, lineMode, deadline);
}

// The diff of the texts between their common ends.
template <typename Char>
auto BasicDiffer<Char>::diffAround(View oldText, View newText, CommonEnds ends, bool lineMode,
                                   Clock::time_point deadline) const -> Diffs {
    using Diff = BasicDiff<Char>;
    const auto borrowed = [](View text) { return TextPiece<Char>::borrow(text); };
    if (ends.prefix == length(oldText) && ends.prefix == length(newText)) {
        if (oldText.empty())
            return {};
        return {Diff{Operation::Equal, borrowed(oldText)}};
    }
    const View prefix = sub(oldText, 0, ends.prefix);
    const View suffix = sub(oldText, length(oldText) - ends.suffix);
    oldText = sub(oldText, ends.prefix, length(oldText) - ends.prefix - ends.suffix);
    newText = sub(newText, ends.prefix, length(newText) - ends.prefix - ends.suffix);

    Diffs diffs = compute(oldText, newText, lineMode, deadline);
    if (!prefix.empty())
        diffs.insert(diffs.begin(), Diff{Operation::Equal, borrowed(prefix)});
    if (!suffix.empty())
        diffs.push_back(Diff{Operation::Equal, borrowed(suffix)});
    DiffCleanup::merge(diffs);
    return diffs;
}

template <typename Char>
auto BasicDiffer<Char>::compute(View oldText, View newText, bool lineMode,
                                Clock::time_point deadline) const -> Diffs {
    using Diff = BasicDiff<Char>;
    const auto borrowed = [](View text) { return TextPiece<Char>::borrow(text); };
    if (oldText.empty())
        return {Diff{Operation::Insert, borrowed(newText)}};
    if (newText.empty())
        return {Diff{Operation::Delete, borrowed(oldText)}};

    const auto [longText, shortText, oldIsLonger] = longAndShort(oldText, newText);
    const Index inside = find(longText, shortText);
    if (inside != -1) {
        const Operation outer = oldIsLonger ? Operation::Delete : Operation::Insert;
        return {Diff{outer, borrowed(sub(longText, 0, inside))},
                Diff{Operation::Equal, borrowed(shortText)},
                Diff{outer, borrowed(sub(longText, inside + length(shortText)))}};
    }
    if (shortText.size() == 1)
        return {Diff{Operation::Delete, borrowed(oldText)},
                Diff{Operation::Insert, borrowed(newText)}};

    if (m_options.diffTimeout > 0) {
        if (const auto half = halfMatch(oldText, newText)) {
            Diffs diffs = diffUntil(half->oldStart, half->newStart, lineMode, deadline);
            Diffs end = diffUntil(half->oldEnd, half->newEnd, lineMode, deadline);
            diffs.push_back(Diff{Operation::Equal, borrowed(half->common)});
            diffs.insert(diffs.end(), std::make_move_iterator(end.begin()),
                         std::make_move_iterator(end.end()));
            return diffs;
        }
    }
    if (lineMode && length(oldText) > LineModeThreshold && length(newText) > LineModeThreshold)
        return lineDiff(oldText, newText, deadline);
    return bisect(oldText, newText, deadline);
}

// A quick diff of whole lines, then a character diff of each replaced block of lines.
template <typename Char>
auto BasicDiffer<Char>::lineDiff(View oldText, View newText, Clock::time_point deadline) const
    -> Diffs {
    LineCoder<Char> coder;
    const Text oldCodes = coder.encode(oldText, MaxLinesInOldText);
    const Text newCodes = coder.encode(newText, MaxLinesInBothTexts);
    Diffs diffs = coder.decode(
        BasicDiffer<char32_t>(m_options).diffUntil(oldCodes, newCodes, false, deadline), oldText,
        newText);
    DiffCleanup::semantic(diffs);

    diffs.push_back({Operation::Equal, {}});
    std::size_t pointer = 0;
    std::size_t deleteCount = 0;
    std::size_t insertCount = 0;
    TextPiece<Char> deleted;
    TextPiece<Char> inserted;
    while (pointer < diffs.size()) {
        switch (diffs[pointer].operation) {
        case Operation::Insert:
            ++insertCount;
            inserted.append(diffs[pointer].text);
            break;
        case Operation::Delete:
            ++deleteCount;
            deleted.append(diffs[pointer].text);
            break;
        case Operation::Equal:
            if (deleteCount >= 1 && insertCount >= 1) {
                // The runs of a block are neighbours in their text, so the block is one stretch
                // of it (and the result may borrow from it) unless it had to be joined.
                Diffs replacement = diffUntil(deleted, inserted, false, deadline);
                if (deleted.ownsText() || inserted.ownsText())
                    ownTexts(replacement);
                const std::size_t first = pointer - deleteCount - insertCount;
                diffs.erase(diffs.begin() + static_cast<Index>(first),
                            diffs.begin() + static_cast<Index>(pointer));
                diffs.insert(diffs.begin() + static_cast<Index>(first),
                             std::make_move_iterator(replacement.begin()),
                             std::make_move_iterator(replacement.end()));
                pointer = first + replacement.size();
            }
            deleteCount = insertCount = 0;
            deleted = {};
            inserted = {};
            break;
        }
        ++pointer;
    }
    diffs.pop_back();
    return diffs;
}

// Finds the middle snake of the shortest edit script from both ends at once and splits the
// problem there.
template <typename Char>
auto BasicDiffer<Char>::bisect(View oldText, View newText, Clock::time_point deadline) const
    -> Diffs {
    const Index oldLength = length(oldText);
    const Index newLength = length(newText);
    const Index maxD = (oldLength + newLength + 1) / 2;
    const Index vOffset = maxD;
    const Index vLength = 2 * maxD;
    Frontier v1(vLength, vOffset);
    Frontier v2(vLength, vOffset);
    v1.reach(vOffset - 1, vOffset + 2);
    v2.reach(vOffset - 1, vOffset + 2);
    v1[vOffset + 1] = 0;
    v2[vOffset + 1] = 0;
    const Index delta = oldLength - newLength;
    // With an odd total the forward path meets the reverse one.
    const bool front = delta % 2 != 0;
    Index k1Start = 0;
    Index k1End = 0;
    Index k2Start = 0;
    Index k2End = 0;
    const bool timed = deadline != Clock::time_point::max();
    const auto at = [](Frontier &v, Index i) -> Index & { return v[i]; };
    for (Index d = 0; d < maxD; ++d) {
        if (timed && Clock::now() > deadline)
            break;
        v1.reach(vOffset - d - 1, vOffset + d + 2);
        v2.reach(vOffset - d - 1, vOffset + d + 2);
        for (Index k1 = -d + k1Start; k1 < d + 1 - k1End; k1 += 2) {
            const Index k1Offset = vOffset + k1;
            Index x1;
            if (k1 == -d || (k1 != d && at(v1, k1Offset - 1) < at(v1, k1Offset + 1)))
                x1 = at(v1, k1Offset + 1);
            else
                x1 = at(v1, k1Offset - 1) + 1;
            Index y1 = x1 - k1;
            while (x1 < oldLength && y1 < newLength &&
                   oldText[static_cast<std::size_t>(x1)] == newText[static_cast<std::size_t>(y1)]) {
                ++x1;
                ++y1;
            }
            at(v1, k1Offset) = x1;
            if (x1 > oldLength) {
                k1End += 2;
            } else if (y1 > newLength) {
                k1Start += 2;
            } else if (front) {
                const Index k2Offset = vOffset + delta - k1;
                if (k2Offset >= 0 && k2Offset < vLength && v2.get(k2Offset) != -1) {
                    const Index x2 = oldLength - v2.get(k2Offset);
                    if (x1 >= x2)
                        return bisectSplit(oldText, newText, x1, y1, deadline);
                }
            }
        }
        for (Index k2 = -d + k2Start; k2 < d + 1 - k2End; k2 += 2) {
            const Index k2Offset = vOffset + k2;
            Index x2;
            if (k2 == -d || (k2 != d && at(v2, k2Offset - 1) < at(v2, k2Offset + 1)))
                x2 = at(v2, k2Offset + 1);
            else
                x2 = at(v2, k2Offset - 1) + 1;
            Index y2 = x2 - k2;
            while (x2 < oldLength && y2 < newLength &&
                   oldText[static_cast<std::size_t>(oldLength - x2 - 1)] ==
                       newText[static_cast<std::size_t>(newLength - y2 - 1)]) {
                ++x2;
                ++y2;
            }
            at(v2, k2Offset) = x2;
            if (x2 > oldLength) {
                k2End += 2;
            } else if (y2 > newLength) {
                k2Start += 2;
            } else if (!front) {
                const Index k1Offset = vOffset + delta - k2;
                if (k1Offset >= 0 && k1Offset < vLength && v1.get(k1Offset) != -1) {
                    const Index x1 = v1.get(k1Offset);
                    const Index y1 = vOffset + x1 - k1Offset;
                    if (x1 >= oldLength - x2)
                        return bisectSplit(oldText, newText, x1, y1, deadline);
                }
            }
        }
    }
    // Out of time (or no common run at all): one deletion and one insertion.
    return {{Operation::Delete, BasicText<Char>(oldText)},
            {Operation::Insert, BasicText<Char>(newText)}};
}

template <typename Char>
auto BasicDiffer<Char>::bisectSplit(View oldText, View newText, Index x, Index y,
                                    Clock::time_point deadline) const -> Diffs {
    Diffs diffs = diffUntil(sub(oldText, 0, x), sub(newText, 0, y), false, deadline);
    Diffs end = diffUntil(sub(oldText, x), sub(newText, y), false, deadline);
    diffs.insert(diffs.end(), std::make_move_iterator(end.begin()),
                 std::make_move_iterator(end.end()));
    return diffs;
}

#define TEXTDIFF_INSTANTIATE(Char)                                                                 \
    template BasicText<Char> sourceText(const BasicDiffs<Char> &);                                 \
    template BasicText<Char> resultText(const BasicDiffs<Char> &);                                 \
    template Index levenshtein(const BasicDiffs<Char> &);                                          \
    template Index translatePosition(const BasicDiffs<Char> &, Index);                             \
    template class BasicDiffer<Char>;
TEXTDIFF_INSTANTIATE(char16_t)
TEXTDIFF_INSTANTIATE(char32_t)
#undef TEXTDIFF_INSTANTIATE

} // namespace textdiff
