#pragma once

// The text diff, fuzzy match and patch library over QString. Positions are QString indexes;
// inside, everything works on code points, so no result ever splits a surrogate pair.

#include "components/textdiff/Diff.h"
#include "components/textdiff/Merge3.h"
#include "components/textdiff/Options.h"
#include "components/textdiff/Patch.h"
#include "components/textdiff/PatchText.h"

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
