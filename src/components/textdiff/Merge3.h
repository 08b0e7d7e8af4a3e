#pragma once

#include "components/textdiff/Options.h"

#include <QString>

namespace textdiff {

struct MergeResult {
    QString text;
    // Every change from base to changed found its place in the target.
    bool clean = true;
};

// Three-way merge: the changes that turn `base` into `changed`, applied to `target`. A change
// the target already holds is kept once rather than applied again. When `clean` is false some
// change could not be placed and the text holds the target with the changes that could.
MergeResult merge3(const QString &base, const QString &changed, const QString &target,
                   const Options &options = {});

} // namespace textdiff
