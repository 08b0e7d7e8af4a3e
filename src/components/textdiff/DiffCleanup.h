#pragma once

#include "components/textdiff/Diff.h"

namespace textdiff {

// Clean-ups that make a diff easier to read or cheaper to store without changing the texts it
// describes.
namespace DiffCleanup {

// Joins neighbouring runs of the same kind, factors common text out of replacements and slides
// single edits sideways to remove equalities they make redundant.
template <typename Char>
void merge(BasicDiffs<Char> &diffs);
// Turns short equalities between larger edits into edits, so a diff reads as whole changed
// phrases rather than a scatter of coincidental matches; then aligns edits with word and line
// boundaries and separates overlapping deletions and insertions.
template <typename Char>
void semantic(BasicDiffs<Char> &diffs);
// Slides single edits between two equalities to the most natural boundary (blank line, line
// break, sentence end, space, punctuation) without changing what is deleted or inserted.
template <typename Char>
void semanticLossless(BasicDiffs<Char> &diffs);
// Turns equalities shorter than the cost of an edit into edits where that saves operations.
template <typename Char>
void efficiency(BasicDiffs<Char> &diffs, int editCost);

} // namespace DiffCleanup

} // namespace textdiff
