#pragma once

#include <QString>

namespace snippets {

// The snippet client's own user-defaults keys.
inline const QString SnippetExpansionEnabledDefaultsKey =
    QStringLiteral("SnippetExpansionEnabledDefaultsKey");
inline const QString SnippetsLoadedDefaultsKey = QStringLiteral("SnippetsLoadedDefaultsKey");
inline const QString SnippetsCountDefaultsKey = QStringLiteral("SnippetsCountDefaultsKey");
inline const QString SnippetsLoadDateDefaultsKey = QStringLiteral("SnippetsLoadDateDefaultsKey");
inline const QString SnippetsLoadErrorDefaultsKey = QStringLiteral("SnippetsLoadErrorDefaultsKey");
// Where the companion app can be had (registered; a setting so that it can be changed).
inline const QString SnippetCompanionStorePageDefaultsKey =
    QStringLiteral("SnippetCompanionStorePageDefaultsKey");

// The companion app's own URL scheme.
inline const QString SnippetCompanionURLScheme = QStringLiteral("textexpander");

inline const QString SnippetErrorDomain = QStringLiteral("SnippetErrorDomain");

} // namespace snippets
