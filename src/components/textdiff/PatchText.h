#pragma once

#include "components/textdiff/Patch.h"
#include "platform/Error.h"

#include <QString>

namespace textdiff {

inline const QString TextDiffErrorDomain = QStringLiteral("KelvoraTextDiffErrorDomain");

// The conventional text form of patches: a header "@@ -a,b +c,d @@" per hunk, then one line per
// diff marked " ", "-" or "+", its text UTF-8 %-encoded (letters, digits and common punctuation
// stay as they are).
namespace PatchText {

QString toText(const Patches &patches);
// Parses the text form back; malformed input gives an empty list and an error.
Patches fromText(const QString &text, platform::Error *error = nullptr);

} // namespace PatchText

} // namespace textdiff
