#pragma once

// The text diff, fuzzy match and patch library over QString. Positions are QString indexes;
// inside, everything works on code points, so no result ever splits a surrogate pair.
//
// Merging: the sync and the editor both merge with safeMerge (SafeMerge.h), which accepts a
// merged text only when it provably keeps every word: every stretch of the base that both sides
// kept is in the result, every insertion of each side is in it, and every deletion is applied;
// the edits of the two sides must have a word both kept between them, or be the same change.
// Anything else is a conflict, and the caller keeps each side whole (one in the file, the other
// in a conflict copy).

#include "components/textdiff/Diff.h"
#include "components/textdiff/Merge3.h"
#include "components/textdiff/Options.h"
#include "components/textdiff/Patch.h"
#include "components/textdiff/PatchText.h"
#include "components/textdiff/SafeMerge.h"

#include <QList>
#include <QString>

namespace textdiff {

struct Change {
    Operation operation = Operation::Equal;
    QString text;

    bool operator==(const Change &other) const = default;
};

// The differences between two texts, semantically cleaned up (whole changed phrases rather
// than scattered coincidental matches).
QList<Change> diff(const QString &oldText, const QString &newText, const Options &options = {});

// Where `pattern` best matches `text` near `expected`, or -1.
qsizetype match(const QString &text, const QString &pattern, qsizetype expected,
                const Options &options = {});

Patches makePatches(const QString &oldText, const QString &newText, const Options &options = {});

struct AppliedPatches {
    QString text;
    // One flag per patch given.
    QList<bool> applied;

    bool allApplied() const;
};

AppliedPatches applyPatches(const Patches &patches, const QString &text,
                            const Options &options = {});

} // namespace textdiff
