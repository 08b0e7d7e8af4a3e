#include "components/textdiff/DiffCleanup.h"

#include <QChar>

#include <algorithm>

namespace textdiff {

namespace {

template <typename Char>
auto at(BasicDiffs<Char> &diffs, Index i) {
    return diffs.begin() + i;
}
template <typename Char>
Index count(const BasicDiffs<Char> &diffs) {
    return static_cast<Index>(diffs.size());
}
template <typename Char>
BasicTextView<Char> sub(BasicTextView<Char> text, Index position, Index n = -1) {
    if (n < 0)
        return text.substr(static_cast<std::size_t>(position));
    return text.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(n));
}

template <typename Char>
BasicTextView<Char> sub(const BasicText<Char> &text, Index position, Index n = -1) {
    if (n < 0)
        return BasicTextView<Char>(text).substr(static_cast<std::size_t>(position));
    return BasicTextView<Char>(text).substr(static_cast<std::size_t>(position),
                                            static_cast<std::size_t>(n));
}

bool isLetterOrNumber(char32_t c) {
    if (c > QChar::LastValidCodePoint)
        return false;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// Space separators and the characters of the bidirectional classes white space, paragraph
// separator and segment separator.
bool isWhitespace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isLineBreak(char32_t c) {
    return c == U'\r' || c == U'\n';
}

// A text of three pieces read as one, with two boundaries that slide together.
template <typename Char>
struct Window {
    BasicTextView<Char> before, edit, after;

    Index size() const { return length(before) + length(edit) + length(after); }
    char32_t at(Index i) const {
        if (i < length(before))
            return before[static_cast<std::size_t>(i)];
        i -= length(before);
        if (i < length(edit))
            return edit[static_cast<std::size_t>(i)];
        return after[static_cast<std::size_t>(i - length(edit))];
    }
    BasicText<Char> slice(Index from, Index to) const {
        BasicText<Char> text;
        text.reserve(static_cast<std::size_t>(to - from));
        Index offset = 0;
        for (BasicTextView<Char> piece : {before, edit, after}) {
            const Index pieceFrom = std::clamp<Index>(from - offset, 0, length(piece));
            const Index pieceTo = std::clamp<Index>(to - offset, 0, length(piece));
            if (pieceTo > pieceFrom)
                text.append(sub(piece, pieceFrom, pieceTo - pieceFrom));
            offset += length(piece);
        }
        return text;
    }
};

// How natural a boundary is between [start, split) and [split, end) of the window: 6 at an end
// of the text, 5 at a blank line, 4 at a line break, 3 after a sentence, 2 at a space, 1 at
// other punctuation, 0 inside a word.
template <typename Char>
int boundaryScore(const Window<Char> &w, Index start, Index split, Index end) {
    if (split == start || split == end)
        return 6;
    const char32_t c1 = w.at(split - 1);
    const char32_t c2 = w.at(split);
    const bool nonAlphaNumeric1 = !isLetterOrNumber(c1);
    const bool nonAlphaNumeric2 = !isLetterOrNumber(c2);
    const bool whitespace1 = nonAlphaNumeric1 && isWhitespace(c1);
    const bool whitespace2 = nonAlphaNumeric2 && isWhitespace(c2);
    const bool lineBreak1 = whitespace1 && isLineBreak(c1);
    const bool lineBreak2 = whitespace2 && isLineBreak(c2);
    // The text before ends with "\n\n" or "\n\r\n"; the text after starts with a line break,
    // an optional "\r", another line break.
    const bool blankLine1 =
        lineBreak1 && split - start >= 2 && c1 == U'\n' &&
        (w.at(split - 2) == U'\n' ||
         (split - start >= 3 && w.at(split - 2) == U'\r' && w.at(split - 3) == U'\n'));
    bool blankLine2 = false;
    if (lineBreak2) {
        Index i = split;
        if (i < end && w.at(i) == U'\r')
            ++i;
        if (i < end && w.at(i) == U'\n') {
            ++i;
            if (i < end && w.at(i) == U'\r')
                ++i;
            blankLine2 = i < end && w.at(i) == U'\n';
        }
    }
    if (blankLine1 || blankLine2)
        return 5;
    if (lineBreak1 || lineBreak2)
        return 4;
    if (nonAlphaNumeric1 && !whitespace1 && whitespace2)
        return 3;
    if (whitespace1 || whitespace2)
        return 2;
    if (nonAlphaNumeric1 || nonAlphaNumeric2)
        return 1;
    return 0;
}

template <typename Char>
void eliminateOverlaps(BasicDiffs<Char> &diffs) {
    using Diff = BasicDiff<Char>;
    Index pointer = 1;
    while (pointer < count(diffs)) {
        if (diffs[pointer - 1].operation == Operation::Delete &&
            diffs[pointer].operation == Operation::Insert) {
            const TextPiece<Char> deletion = diffs[pointer - 1].text;
            const TextPiece<Char> insertion = diffs[pointer].text;
            const Index overlap1 = commonOverlap(deletion.view(), insertion.view());
            const Index overlap2 = commonOverlap(insertion.view(), deletion.view());
            const double halfDeletion = length(deletion) / 2.0;
            const double halfInsertion = length(insertion) / 2.0;
            if (overlap1 >= overlap2) {
                if (overlap1 >= halfDeletion || overlap1 >= halfInsertion) {
                    // The end of the deletion is the start of the insertion: keep it as common.
                    diffs.insert(at(diffs, pointer),
                                 Diff{Operation::Equal, insertion.mid(0, overlap1)});
                    diffs[pointer - 1].text = deletion.mid(0, length(deletion) - overlap1);
                    diffs[pointer + 1].text = insertion.mid(overlap1);
                    ++pointer;
                }
            } else if (overlap2 >= halfDeletion || overlap2 >= halfInsertion) {
                // The end of the insertion is the start of the deletion: swap them around it.
                diffs.insert(at(diffs, pointer), Diff{Operation::Equal, deletion.mid(0, overlap2)});
                diffs[pointer - 1] =
                    Diff{Operation::Insert, insertion.mid(0, length(insertion) - overlap2)};
                diffs[pointer + 1] = Diff{Operation::Delete, deletion.mid(overlap2)};
                ++pointer;
            }
            ++pointer;
        }
        ++pointer;
    }
}

} // namespace

template <typename Char>
void DiffCleanup::merge(BasicDiffs<Char> &diffs) {
    using Diff = BasicDiff<Char>;
    using Piece = TextPiece<Char>;
    diffs.push_back(Diff{Operation::Equal, {}});
    Index pointer = 0;
    Index deleteCount = 0;
    Index insertCount = 0;
    Piece deleted;
    Piece inserted;
    while (pointer < count(diffs)) {
        switch (diffs[pointer].operation) {
        case Operation::Insert:
            ++insertCount;
            inserted.append(diffs[pointer].text);
            ++pointer;
            break;
        case Operation::Delete:
            ++deleteCount;
            deleted.append(diffs[pointer].text);
            ++pointer;
            break;
        case Operation::Equal:
            if (deleteCount + insertCount > 1) {
                if (deleteCount != 0 && insertCount != 0) {
                    // The common start and end of the two sides are the same characters in
                    // both texts: take them from whichever side joins the equality beside.
                    Index common = commonPrefix(inserted.view(), deleted.view());
                    if (common != 0) {
                        const Index x = pointer - deleteCount - insertCount - 1;
                        if (x >= 0 && diffs[x].operation == Operation::Equal) {
                            diffs[x].text.append(inserted.mid(0, common), deleted.mid(0, common));
                        } else {
                            diffs.insert(diffs.begin(),
                                         Diff{Operation::Equal, inserted.mid(0, common)});
                            ++pointer;
                        }
                        inserted.removeFirst(common);
                        deleted.removeFirst(common);
                    }
                    common = commonSuffix(inserted.view(), deleted.view());
                    if (common != 0) {
                        diffs[pointer].text.prepend(inserted.mid(length(inserted) - common),
                                                    deleted.mid(length(deleted) - common));
                        inserted.truncate(length(inserted) - common);
                        deleted.truncate(length(deleted) - common);
                    }
                }
                BasicDiffs<Char> merged;
                if (!deleted.empty())
                    merged.push_back(Diff{Operation::Delete, deleted});
                if (!inserted.empty())
                    merged.push_back(Diff{Operation::Insert, inserted});
                pointer -= deleteCount + insertCount;
                diffs.erase(at(diffs, pointer), at(diffs, pointer + deleteCount + insertCount));
                diffs.insert(at(diffs, pointer), merged.begin(), merged.end());
                pointer += count(merged) + 1;
            } else if (pointer != 0 && diffs[pointer - 1].operation == Operation::Equal) {
                diffs[pointer - 1].text.append(diffs[pointer].text);
                diffs.erase(at(diffs, pointer));
            } else {
                ++pointer;
            }
            insertCount = deleteCount = 0;
            deleted = {};
            inserted = {};
            break;
        }
    }
    if (diffs.back().text.empty())
        diffs.pop_back();

    // Slide single edits between equalities to swallow one of them: A<ins>BA</ins>C becomes
    // <ins>AB</ins>AC.
    bool changes = false;
    pointer = 1;
    while (pointer < count(diffs) - 1) {
        if (diffs[pointer - 1].operation == Operation::Equal &&
            diffs[pointer + 1].operation == Operation::Equal) {
            const Piece previous = diffs[pointer - 1].text;
            const Piece edit = diffs[pointer].text;
            const Piece next = diffs[pointer + 1].text;
            if (edit.view().ends_with(previous.view())) {
                if (!previous.empty()) {
                    const Index rest = length(edit) - length(previous);
                    Piece slid = previous;
                    slid.append(edit.mid(0, rest));
                    Piece after = next;
                    after.prepend(previous, edit.mid(rest));
                    diffs[pointer].text = slid;
                    diffs[pointer + 1].text = after;
                }
                diffs.erase(at(diffs, pointer - 1));
                changes = true;
            } else if (edit.view().starts_with(next.view())) {
                Piece before = previous;
                before.append(next, edit.mid(0, length(next)));
                Piece slid = edit.mid(length(next));
                slid.append(next);
                diffs[pointer - 1].text = before;
                diffs[pointer].text = slid;
                diffs.erase(at(diffs, pointer + 1));
                changes = true;
            }
        }
        ++pointer;
    }
    if (changes)
        merge(diffs);
}

template <typename Char>
void DiffCleanup::semantic(BasicDiffs<Char> &diffs) {
    using Diff = BasicDiff<Char>;
    bool changes = false;
    std::vector<Index> equalities;
    bool haveLastEquality = false;
    Index lastEqualityLength = 0;
    Index pointer = 0;
    Index insertedBefore = 0;
    Index deletedBefore = 0;
    Index insertedAfter = 0;
    Index deletedAfter = 0;
    while (pointer < count(diffs)) {
        if (diffs[pointer].operation == Operation::Equal) {
            equalities.push_back(pointer);
            insertedBefore = insertedAfter;
            deletedBefore = deletedAfter;
            insertedAfter = deletedAfter = 0;
            lastEqualityLength = length(diffs[pointer].text);
            haveLastEquality = lastEqualityLength > 0;
        } else {
            if (diffs[pointer].operation == Operation::Insert)
                insertedAfter += length(diffs[pointer].text);
            else
                deletedAfter += length(diffs[pointer].text);
            // An equality no longer than the edits on both sides of it is a coincidence.
            if (haveLastEquality && lastEqualityLength <= std::max(insertedBefore, deletedBefore) &&
                lastEqualityLength <= std::max(insertedAfter, deletedAfter)) {
                const Index e = equalities.back();
                diffs.insert(at(diffs, e), Diff{Operation::Delete, diffs[e].text});
                diffs[e + 1].operation = Operation::Insert;
                equalities.pop_back();
                if (!equalities.empty())
                    equalities.pop_back();
                pointer = equalities.empty() ? -1 : equalities.back();
                insertedBefore = deletedBefore = insertedAfter = deletedAfter = 0;
                haveLastEquality = false;
                changes = true;
            }
        }
        ++pointer;
    }
    if (changes)
        merge(diffs);
    semanticLossless(diffs);
    eliminateOverlaps(diffs);
}

template <typename Char>
void DiffCleanup::semanticLossless(BasicDiffs<Char> &diffs) {
    Index pointer = 1;
    while (pointer < count(diffs) - 1) {
        if (diffs[pointer - 1].operation == Operation::Equal &&
            diffs[pointer + 1].operation == Operation::Equal) {
            const Window<Char> w{diffs[pointer - 1].text, diffs[pointer].text,
                                 diffs[pointer + 1].text};
            const Index total = w.size();
            // The edit occupies [a, b); first slide it left as far as it goes.
            Index a = length(w.before);
            Index b = a + length(w.edit);
            const Index shift = commonSuffix(w.before, w.edit);
            a -= shift;
            b -= shift;
            Index bestA = a;
            Index bestB = b;
            int bestScore = boundaryScore(w, 0, a, b) + boundaryScore(w, a, b, total);
            // Then step right, keeping the best (rightmost of equals) position.
            while (b > a && b < total && w.at(a) == w.at(b)) {
                ++a;
                ++b;
                const int score = boundaryScore(w, 0, a, b) + boundaryScore(w, a, b, total);
                if (score >= bestScore) {
                    bestScore = score;
                    bestA = a;
                    bestB = b;
                }
            }
            if (bestA != length(w.before)) {
                // Only the characters that change sides move; the equalities keep referring to
                // their text, joining the moved characters from whichever side is their
                // neighbour there.
                const Index oldA = length(w.before);
                const Index oldB = oldA + length(w.edit);
                TextPiece<Char> edit(w.slice(bestA, bestB));
                const TextPiece<Char> editBefore = diffs[pointer].text;
                TextPiece<Char> &before = diffs[pointer - 1].text;
                TextPiece<Char> &after = diffs[pointer + 1].text;
                if (bestA < oldA) {
                    const Index moved = oldA - bestA;
                    const TextPiece<Char> movedFromBefore = before.mid(bestA);
                    before.truncate(bestA);
                    after.prepend(editBefore.mid(length(editBefore) - moved), movedFromBefore);
                } else {
                    const Index moved = bestA - oldA;
                    const TextPiece<Char> movedFromAfter = after.mid(0, moved);
                    after.removeFirst(bestB - oldB);
                    if (moved <= length(editBefore))
                        before.append(movedFromAfter, editBefore.mid(0, moved));
                    else
                        before.append(movedFromAfter);
                }
                diffs[pointer].text = std::move(edit);
                if (diffs[pointer - 1].text.empty()) {
                    diffs.erase(at(diffs, pointer - 1));
                    --pointer;
                }
                if (diffs[pointer + 1].text.empty()) {
                    diffs.erase(at(diffs, pointer + 1));
                    --pointer;
                }
            }
        }
        ++pointer;
    }
}

template <typename Char>
void DiffCleanup::efficiency(BasicDiffs<Char> &diffs, int editCost) {
    using Diff = BasicDiff<Char>;
    bool changes = false;
    std::vector<Index> equalities;
    bool haveLastEquality = false;
    Index pointer = 0;
    bool insertBefore = false;
    bool deleteBefore = false;
    bool insertAfter = false;
    bool deleteAfter = false;
    Index lastEqualityLength = 0;
    while (pointer < count(diffs)) {
        if (diffs[pointer].operation == Operation::Equal) {
            if (length(diffs[pointer].text) < editCost && (insertAfter || deleteAfter)) {
                equalities.push_back(pointer);
                insertBefore = insertAfter;
                deleteBefore = deleteAfter;
                lastEqualityLength = length(diffs[pointer].text);
                haveLastEquality = lastEqualityLength > 0;
            } else {
                equalities.clear();
                haveLastEquality = false;
            }
            insertAfter = deleteAfter = false;
        } else {
            if (diffs[pointer].operation == Operation::Delete)
                deleteAfter = true;
            else
                insertAfter = true;
            // Turn a short equality into an edit when it sits between four edits, or between
            // three when it is very short.
            const int sides =
                int(insertBefore) + int(deleteBefore) + int(insertAfter) + int(deleteAfter);
            if (haveLastEquality && ((insertBefore && deleteBefore && insertAfter && deleteAfter) ||
                                     (lastEqualityLength < editCost / 2.0 && sides == 3))) {
                const Index e = equalities.back();
                diffs.insert(at(diffs, e), Diff{Operation::Delete, diffs[e].text});
                diffs[e + 1].operation = Operation::Insert;
                equalities.pop_back();
                haveLastEquality = false;
                if (insertBefore && deleteBefore) {
                    insertAfter = deleteAfter = true;
                    equalities.clear();
                } else {
                    if (!equalities.empty())
                        equalities.pop_back();
                    pointer = equalities.empty() ? -1 : equalities.back();
                    insertAfter = deleteAfter = false;
                }
                changes = true;
            }
        }
        ++pointer;
    }
    if (changes)
        merge(diffs);
}

#define TEXTDIFF_INSTANTIATE(Char)                                                                 \
    template void DiffCleanup::merge(BasicDiffs<Char> &);                                          \
    template void DiffCleanup::semantic(BasicDiffs<Char> &);                                       \
    template void DiffCleanup::semanticLossless(BasicDiffs<Char> &);                               \
    template void DiffCleanup::efficiency(BasicDiffs<Char> &, int);
TEXTDIFF_INSTANTIATE(char16_t)
TEXTDIFF_INSTANTIATE(char32_t)
#undef TEXTDIFF_INSTANTIATE

} // namespace textdiff
