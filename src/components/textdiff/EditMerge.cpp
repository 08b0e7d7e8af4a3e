#include "components/textdiff/EditMerge.h"

#include <QChar>

#include <algorithm>
#include <utility>
#include <vector>

namespace textdiff {

namespace {

bool isSpace(char32_t c) {
    return QChar::isSpace(c);
}

// Letters and digits make words; spaces, punctuation and list marks only stand between them.
bool isWordCharacter(char32_t c) {
    return QChar::isLetterOrNumber(c);
}

template <typename View>
bool hasWord(View text) {
    return std::any_of(text.begin(), text.end(), [](auto c) { return isWordCharacter(c); });
}

// The next word of `rest` (a run of characters between spaces, as edits are grown to), taken
// off its front, or off its back when `backward`; an empty view when none is left.
template <typename View>
View takeWord(View &rest, bool backward) {
    const auto space = [](auto c) { return isSpace(c); };
    if (backward) {
        const auto stop = std::find_if_not(rest.rbegin(), rest.rend(), space);
        const auto start = std::find_if(stop, rest.rend(), space);
        const View word = rest.substr(static_cast<std::size_t>(rest.rend() - start),
                                      static_cast<std::size_t>(start - stop));
        rest.remove_suffix(static_cast<std::size_t>(start - rest.rbegin()));
        return word;
    }
    const auto start = std::find_if_not(rest.begin(), rest.end(), space);
    const auto stop = std::find_if(start, rest.end(), space);
    const View word = rest.substr(static_cast<std::size_t>(start - rest.begin()),
                                  static_cast<std::size_t>(stop - start));
    rest.remove_prefix(static_cast<std::size_t>(stop - rest.begin()));
    return word;
}

// Kept words compared at most with a run of deleted ones: as many equal words in a row are taken
// to go on as far as the kept text does.
constexpr std::size_t MostWordsCompared = 64;

// How far into `kept` its words, read from its front (or from its back when `backward`), stand
// in a row among the words of `deleted`: the length of the kept text that the longest such run
// covers, up to its last word with a letter or digit.
template <typename View>
Index wordsFoundIn(View kept, View deleted, bool backward) {
    std::vector<View> deletedWords;
    for (View word = takeWord(deleted, backward); !word.empty(); word = takeWord(deleted, backward))
        deletedWords.push_back(word);
    // The kept words as far as compared, each with the length of kept text up to its end.
    std::vector<std::pair<View, Index>> keptWords;
    View rest = kept;
    const auto keptWord = [&](std::size_t i) {
        while (keptWords.size() <= i) {
            const View word = takeWord(rest, backward);
            if (word.empty())
                return View();
            keptWords.emplace_back(word, length(kept) - length(rest));
        }
        return keptWords[i].first;
    };
    Index found = 0;
    for (std::size_t start = 0; start < deletedWords.size(); ++start) {
        std::size_t run = 0;
        while (run < MostWordsCompared && start + run < deletedWords.size() &&
               deletedWords[start + run] == keptWord(run)) {
            if (hasWord(keptWords[run].first))
                found = std::max(found, keptWords[run].second);
            ++run;
        }
        if (run == MostWordsCompared)
            return length(kept);
    }
    return found;
}

} // namespace

template <typename Char>
BasicEditMerge<Char>::BasicEditMerge(View base, View ours, View theirs)
    : m_base(base)
    , m_ours(ours)
    , m_theirs(theirs) {}

template <typename Char>
auto BasicEditMerge<Char>::editsOf(const BasicDiffs<Char> &diffs) const -> Edits {
    Edits exact;
    Index position = 0;
    bool open = false;
    for (const BasicDiff<Char> &diff : diffs) {
        const Index size = length(diff.text.view());
        if (diff.operation == Operation::Equal) {
            position += size;
            open = false;
            continue;
        }
        if (!open)
            exact.push_back({position, position, {}});
        open = true;
        if (diff.operation == Operation::Delete) {
            position += size;
            exact.back().end = position;
        } else {
            exact.back().inserted.append(diff.text.view());
        }
    }
    Edits edits = wholeWords(exact);
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const Index from = i == 0 ? 0 : edits[i - 1].end;
        const Index to = i + 1 == edits.size() ? length(m_base) : edits[i + 1].start;
        place(edits[i], from, to);
    }
    return edits;
}

// The edits grown to whole words: an edit that starts or ends inside a word, in the base or in
// its own result, takes the whole word. A diff may keep a letter that two different words share
// ("are" rewritten as "Be" keeps the "e"); another edit of that word must then meet this one.
template <typename Char>
auto BasicEditMerge<Char>::wholeWords(const Edits &exact) const -> Edits {
    const Index size = length(m_base);
    const auto space = [this](Index i) { return isSpace(m_base[static_cast<std::size_t>(i)]); };
    Edits edits;
    for (auto edit = exact.begin(); edit != exact.end(); ++edit) {
        const bool hasInsertion = !edit->inserted.empty();
        const bool startsInWord = edit->start > 0 && !space(edit->start - 1) &&
                                  ((edit->start < edit->end && !space(edit->start)) ||
                                   (hasInsertion ? !isSpace(edit->inserted.front())
                                                 : edit->end < size && !space(edit->end)));
        const bool endsInWord = edit->end < size && !space(edit->end) &&
                                ((edit->start < edit->end && !space(edit->end - 1)) ||
                                 (hasInsertion ? !isSpace(edit->inserted.back())
                                               : edit->start > 0 && !space(edit->start - 1)));
        Index start = edit->start;
        Index end = edit->end;
        while (startsInWord && start > 0 && !space(start - 1))
            --start;
        while (endsInWord && end < size && !space(end))
            ++end;
        // Edits that now overlap or touch become one.
        while (!edits.empty() && start <= edits.back().end) {
            start = std::min(start, edits.back().start);
            end = std::max(end, edits.back().end);
            edits.pop_back();
        }
        auto first = edit;
        while (first != exact.begin() && std::prev(first)->start >= start)
            --first;
        Edit grown{start, end, {}};
        Index at = start;
        for (auto inner = first; inner != std::next(edit); ++inner) {
            grown.inserted.append(m_base.substr(static_cast<std::size_t>(at),
                                                static_cast<std::size_t>(inner->start - at)));
            grown.inserted += inner->inserted;
            at = inner->end;
        }
        grown.inserted.append(
            m_base.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(end - at)));
        edits.push_back(std::move(grown));
    }
    return edits;
}

// Finds where the edit could stand, within the kept text [from, to) around it. What it deletes
// and what it inserts each slide over kept text like their own without changing the result. A
// pure insertion or deletion that can stand on whole lines is put there: lines are what writers
// add and remove, and there it leaves the lines next to it alone.
template <typename Char>
void BasicEditMerge<Char>::place(Edit &edit, Index from, Index to) const {
    const auto base = [this](Index i) { return m_base[static_cast<std::size_t>(i)]; };
    const View deleted = m_base.substr(static_cast<std::size_t>(edit.start),
                                       static_cast<std::size_t>(edit.end - edit.start));
    edit.slideStart = edit.start;
    edit.slideEnd = edit.end;
    Index pureBack = 0;
    Index pureAhead = 0;
    for (const View own : {deleted, View(edit.inserted)}) {
        const Index size = length(own);
        if (size == 0)
            continue;
        const auto at = [&](Index i) { return own[static_cast<std::size_t>(i % size)]; };
        Index back = 0;
        while (edit.start - back > from &&
               base(edit.start - back - 1) == at(size - 1 - back % size))
            ++back;
        Index ahead = 0;
        while (edit.end + ahead < to && base(edit.end + ahead) == at(ahead))
            ++ahead;
        edit.slideStart = std::min(edit.slideStart, edit.start - back);
        edit.slideEnd = std::max(edit.slideEnd, edit.end + ahead);
        pureBack = back;
        pureAhead = ahead;
    }
    if (deleted.empty() != edit.inserted.empty())
        edit.wholeLines = placeOnLines(edit, pureBack, pureAhead);
    else
        edit.wholeLines =
            isLineStart(edit.start) && isLineStart(edit.end) && edit.inserted.back() == Char('\n');
    edit.reachStart = edit.slideStart;
    edit.reachEnd = edit.slideEnd;
    while (edit.reachStart > from && !isWordCharacter(base(edit.reachStart - 1)))
        --edit.reachStart;
    while (edit.reachEnd < to && !isWordCharacter(base(edit.reachEnd)))
        ++edit.reachEnd;
    edit.couldTakeStart = edit.slideStart;
    edit.couldTakeEnd = edit.slideEnd;
    if (edit.start < edit.end)
        findKeptCopies(edit, from, to);
}

// Moves a pure insertion or deletion, which slides `back` and `ahead` characters, to the nearest
// place where it covers whole lines; its slide is then only the places on whole lines.
template <typename Char>
bool BasicEditMerge<Char>::placeOnLines(Edit &edit, Index back, Index ahead) const {
    const Index deletedLength = edit.end - edit.start;
    // The edited stretch with the inserted text as found, for the inserted text at other places.
    Text around(
        m_base.substr(static_cast<std::size_t>(edit.start - back), static_cast<std::size_t>(back)));
    around += edit.inserted;
    around += m_base.substr(static_cast<std::size_t>(edit.end), static_cast<std::size_t>(ahead));
    const auto insertedAt = [&](Index start) {
        return around.substr(static_cast<std::size_t>(start - edit.start + back),
                             edit.inserted.size());
    };
    const auto onLines = [&](Index start) {
        if (!isLineStart(start))
            return false;
        if (deletedLength > 0)
            return m_base[static_cast<std::size_t>(start + deletedLength - 1)] == Char('\n');
        return insertedAt(start).back() == Char('\n');
    };
    Index first = -1;
    Index last = -1;
    Index nearest = -1;
    for (Index start = edit.start - back; start <= edit.start + ahead; ++start) {
        if (!onLines(start))
            continue;
        if (first == -1)
            first = start;
        last = start;
        if (nearest == -1 || std::abs(start - edit.start) < std::abs(nearest - edit.start))
            nearest = start;
    }
    if (nearest == -1)
        return false;
    const Index slideStart = edit.start - back;
    const Index slideEnd = edit.end + ahead;
    if (deletedLength == 0)
        edit.inserted = insertedAt(nearest);
    edit.start = nearest;
    edit.end = nearest + deletedLength;
    edit.slideStart = first;
    edit.slideEnd = last + deletedLength;
    // Where it could also take words off the lines next to it ("to of" deleted after "of", or
    // "of" and the "to " after it), those places stay in its slide.
    if (hasWord(m_base.substr(static_cast<std::size_t>(slideStart),
                              static_cast<std::size_t>(first - slideStart))) ||
        hasWord(m_base.substr(static_cast<std::size_t>(edit.slideEnd),
                              static_cast<std::size_t>(slideEnd - edit.slideEnd)))) {
        edit.slideStart = slideStart;
        edit.slideEnd = slideEnd;
    }
    edit.wholeLines = true;
    return true;
}

// An edit that deletes, in order, the words of the kept text next to it could as well have
// taken that text and kept their copy among its own words ("and the" deleted after "and", or
// "and" and the " the" after it): the diff chose one of the two.
template <typename Char>
void BasicEditMerge<Char>::findKeptCopies(Edit &edit, Index from, Index to) const {
    const View deletable = m_base.substr(static_cast<std::size_t>(edit.slideStart),
                                         static_cast<std::size_t>(edit.slideEnd - edit.slideStart));
    const View before = m_base.substr(static_cast<std::size_t>(from),
                                      static_cast<std::size_t>(edit.slideStart - from));
    const View after = m_base.substr(static_cast<std::size_t>(edit.slideEnd),
                                     static_cast<std::size_t>(to - edit.slideEnd));
    edit.couldTakeStart = edit.slideStart - wordsFoundIn(before, deletable, true);
    edit.couldTakeEnd = edit.slideEnd + wordsFoundIn(after, deletable, false);
}

// The kept text from `position` to the end of its line (`after`) or from the start of its line
// to `position`; at a line boundary, the whole next or previous line.
template <typename Char>
auto BasicEditMerge<Char>::lineAround(Index position, bool after) const -> View {
    const auto newline = Char('\n');
    if (after) {
        const std::size_t end = m_base.find(newline, static_cast<std::size_t>(position));
        const std::size_t stop = end == View::npos ? m_base.size() : end + 1;
        return m_base.substr(static_cast<std::size_t>(position),
                             stop - static_cast<std::size_t>(position));
    }
    if (position == 0)
        return {};
    const std::size_t from = isLineStart(position) ? static_cast<std::size_t>(position - 1)
                                                   : static_cast<std::size_t>(position);
    const std::size_t start = from == 0 ? 0
                              : m_base.rfind(newline, from - 1) == View::npos
                                  ? 0
                                  : m_base.rfind(newline, from - 1) + 1;
    return m_base.substr(start, static_cast<std::size_t>(position) - start);
}

template <typename Char>
bool BasicEditMerge<Char>::isLineStart(Index position) const {
    return position == 0 || m_base[static_cast<std::size_t>(position - 1)] == Char('\n');
}

template <typename Char>
auto BasicEditMerge<Char>::merge(const Edits &ours, const Edits &theirs) const
    -> std::optional<Text> {
    if (changesTakeable(ours, theirs) || changesTakeable(theirs, ours))
        return std::nullopt;
    Text result;
    result.reserve(m_base.size());
    Index copied = 0;
    auto o = ours.begin();
    auto t = theirs.begin();
    std::optional<Group> previous;
    while (o != ours.end() || t != theirs.end()) {
        Group group;
        group.oursBegin = o;
        group.theirsBegin = t;
        const bool oursFirst =
            t == theirs.end() || (o != ours.end() && o->reachStart <= t->reachStart);
        group.start = oursFirst ? o->reachStart : t->reachStart;
        group.end = group.start;
        for (;;) {
            if (o != ours.end() && o->reachStart <= group.end) {
                group.end = std::max(group.end, o->reachEnd);
                ++o;
            } else if (t != theirs.end() && t->reachStart <= group.end) {
                group.end = std::max(group.end, t->reachEnd);
                ++t;
            } else {
                break;
            }
        }
        group.oursEnd = o;
        group.theirsEnd = t;

        if (previous &&
            (previous->hasOurs() != group.hasOurs() || previous->hasTheirs() != group.hasTheirs() ||
             (group.hasOurs() && group.hasTheirs()))) {
            const Index lastEnd =
                std::max(previous->hasOurs() ? std::prev(previous->oursEnd)->end : 0,
                         previous->hasTheirs() ? std::prev(previous->theirsEnd)->end : 0);
            const Index nextStart =
                std::min(group.hasOurs() ? group.oursBegin->start : length(m_base),
                         group.hasTheirs() ? group.theirsBegin->start : length(m_base));
            if (!isAnchor(lastEnd, nextStart))
                return std::nullopt;
        }

        result.append(m_base.substr(static_cast<std::size_t>(copied),
                                    static_cast<std::size_t>(group.start - copied)));
        if (!group.hasOurs()) {
            result += version(group, group.theirsBegin, group.theirsEnd);
        } else if (!group.hasTheirs()) {
            result += version(group, group.oursBegin, group.oursEnd);
        } else {
            const Text mine = version(group, group.oursBegin, group.oursEnd);
            const std::optional<Text> both =
                mine == version(group, group.theirsBegin, group.theirsEnd) ? mine : combined(group);
            if (!both)
                return std::nullopt;
            result += *both;
        }
        copied = group.end;
        previous = group;
    }
    result.append(m_base.substr(static_cast<std::size_t>(copied)));
    return result;
}

// Whether an edit of `others` (or its slide) changes kept words that an edit of `edits` could
// have deleted in place of their copy among its own: with the copy kept instead, the two would
// overlap.
template <typename Char>
bool BasicEditMerge<Char>::changesTakeable(const Edits &edits, const Edits &others) {
    for (const Edit &edit : edits) {
        for (const auto &[start, end] : {std::pair{edit.couldTakeStart, edit.slideStart},
                                         std::pair{edit.slideEnd, edit.couldTakeEnd}}) {
            if (start == end)
                continue;
            const auto other = std::partition_point(
                others.begin(), others.end(), [&](const Edit &o) { return o.slideEnd <= start; });
            if (other != others.end() && other->slideStart < end)
                return true;
        }
    }
    return false;
}

// The group's stretch of the base with the edits of one side.
template <typename Char>
auto BasicEditMerge<Char>::version(const Group &group, EditIterator begin, EditIterator end) const
    -> Text {
    Text text;
    Index at = group.start;
    for (auto edit = begin; edit != end; ++edit) {
        text.append(m_base.substr(static_cast<std::size_t>(at),
                                  static_cast<std::size_t>(edit->start - at)));
        text += edit->inserted;
        at = edit->end;
    }
    text.append(
        m_base.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(group.end - at)));
    return text;
}

// The group's stretch with the different edits of both sides, when their order is sure: none
// of them could stand elsewhere, and wherever one side's edit follows the other's, a line break
// they both kept stands between the two and one of them is on whole lines (a line added after a
// line whose end was edited). Nothing else stands between them but spaces, punctuation and list
// marks: the reach of an edit that stands still covers nothing else.
template <typename Char>
auto BasicEditMerge<Char>::combined(const Group &group) const -> std::optional<Text> {
    struct Placed {
        const Edit *edit;
        bool ours;
    };
    std::vector<Placed> edits;
    for (auto o = group.oursBegin, t = group.theirsBegin;
         o != group.oursEnd || t != group.theirsEnd;) {
        if (t == group.theirsEnd || (o != group.oursEnd && o->start <= t->start))
            edits.push_back({&*o++, true});
        else
            edits.push_back({&*t++, false});
    }
    for (std::size_t i = 0; i < edits.size(); ++i) {
        if (edits[i].edit->slides())
            return std::nullopt;
        if (i == 0 || edits[i - 1].ours == edits[i].ours)
            continue;
        const Edit &before = *edits[i - 1].edit;
        const Edit &after = *edits[i].edit;
        if (after.start <= before.end || !(before.wholeLines || after.wholeLines))
            return std::nullopt;
        const View between = m_base.substr(static_cast<std::size_t>(before.end),
                                           static_cast<std::size_t>(after.start - before.end));
        if (between.find(Char('\n')) == View::npos)
            return std::nullopt;
    }
    // A line next to the edits that stands again among them could be the one an edit there took
    // (a diff chooses between equal lines).
    const Index first = edits.front().edit->start;
    const Index last = std::max(edits.back().edit->end, first);
    const View edited =
        m_base.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first));
    const View before = lineAround(first, false);
    const View after = lineAround(last, true);
    for (const View line : {before, after}) {
        if (!line.empty() && edited.find(line) != View::npos)
            return std::nullopt;
    }
    Text text;
    Index at = group.start;
    for (const Placed &placed : edits) {
        text.append(m_base.substr(static_cast<std::size_t>(at),
                                  static_cast<std::size_t>(placed.edit->start - at)));
        text += placed.edit->inserted;
        at = placed.edit->end;
    }
    text.append(
        m_base.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(group.end - at)));
    return text;
}

// Whether the base text [start, end), which both sides kept between their changes, is a sure
// anchor: one of its lines, as far as it was kept, stands once in each of the three texts. Text
// that repeats could be where one side's diff placed a change while the other side's diff saw it
// at the other copy. Kept text that is unique only as a whole, each of its lines standing again
// elsewhere, could be put together from lines on either side of a deletion that the diff placed
// elsewhere. A blank line is no anchor: the empty text stands at every place.
template <typename Char>
bool BasicEditMerge<Char>::isAnchor(Index start, Index end) const {
    const auto newline = Char('\n');
    while (start < end) {
        const std::size_t lineEnd = m_base.find(newline, static_cast<std::size_t>(start));
        const Index stop = lineEnd == View::npos ? end : std::min(end, Index(lineEnd));
        if (standsOnce(m_base.substr(static_cast<std::size_t>(start),
                                     static_cast<std::size_t>(stop - start))))
            return true;
        start = stop + 1;
    }
    return false;
}

template <typename Char>
bool BasicEditMerge<Char>::standsOnce(View kept) const {
    for (const View text : {m_base, m_ours, m_theirs}) {
        const Index first = find(text, kept);
        if (first == -1 || find(text, kept, first + 1) != -1)
            return false;
    }
    return true;
}

template class BasicEditMerge<char16_t>;
template class BasicEditMerge<char32_t>;

} // namespace textdiff
