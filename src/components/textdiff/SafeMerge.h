#pragma once

#include "components/textdiff/Merge3.h"
#include "components/textdiff/Options.h"

#include <QString>

namespace textdiff {

// The merge of two texts that grew apart from one base, as the sync and the editor make it: the
// changes that turn `base` into `changed` are placed into `target` (merge3), and the merged text
// is accepted only when it provably keeps every word:
// - every stretch of the base that both sides kept is in it, whole and in order;
// - every insertion of each side is in it, whole, in its place;
// - every deletion of each side is applied, and nothing else is added.
// The proof is a second merge made without any fuzzy matching, which the merged text must equal:
// both sides' edits (from the diffs the patches come from, grown to whole words) applied to the
// base. It exists only where the edits of the two sides stand apart, with a line both kept
// between them that stands once in each text, or make the same text where they meet. An edit
// that could stand elsewhere with the same result (a line added next to an equal line) may meet
// edits anywhere it could stand; one that deletes a copy of the kept words next to it (a line
// deleted after a line it starts with) could as well have deleted those, which the other side
// must then leave alone.
// Anything else is a conflict: `clean` is false and the text is `target` unchanged, so that the
// caller keeps `target` whole and `changed` whole somewhere else (a conflict copy).
MergeResult safeMerge(const QString &base, const QString &changed, const QString &target,
                      const Options &options = {});

} // namespace textdiff
