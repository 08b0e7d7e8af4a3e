#pragma once

#include <QString>

namespace editor {

// The kind of the last word lookup started, read by the results menu for its header and its
// empty row. It starts as its own name; main thread only.
extern QString ApiStringDetection;

inline const QString SynonymWordsKind = QStringLiteral("SYNONYMWORDS");
inline const QString AntonymWordsKind = QStringLiteral("ANTONYMWORDS");
inline const QString RhymeWordsKind = QStringLiteral("RHYMEWORDS");

} // namespace editor
