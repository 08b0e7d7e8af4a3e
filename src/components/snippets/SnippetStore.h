#pragma once

#include "components/snippets/Snippet.h"
#include "platform/Error.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QUrl>

namespace snippets {

// What is known about the snippets last fetched, read without loading them.
struct SnippetLoadStatus {
    bool loaded = false;
    qint64 count = 0;
    QDateTime loadDate; // invalid when unknown
    platform::Error error;
};

// The snippet client's state: the expansion switches, the fetched snippets (a private file in
// the application support folder) and their load status (in the user defaults, so that screens
// showing it follow its changes).
class SnippetStore {
public:
    // The process-wide switch: on at every start, whatever was stored.
    static bool expansionEnabled();
    static void setExpansionEnabled(bool enabled);

    // The stored switch (off until set).
    static bool storedExpansionEnabled();
    static void setStoredExpansionEnabled(bool enabled);

    static SnippetLoadStatus loadStatus();

    // Replaces the stored snippets and records them as loaded at loadDate, clearing the last
    // error. On failure nothing changes but the recorded error.
    static bool storeSnippets(const QMap<QString, Snippet> &snippets, const QDateTime &loadDate,
                              platform::Error *error = nullptr);
    // Goes up at every change of the stored snippets made by this process.
    static quint64 changeCount();
    // Records error as the last load error; the snippets loaded before stay.
    static void recordLoadError(const platform::Error &error);

    // The stored snippets by abbreviation; none, with the error, when the file is missing or
    // unreadable.
    static QMap<QString, Snippet> snippets(platform::Error *error = nullptr);
    static QString snippetsFilePath();

    // Where the companion app can be had.
    static QUrl storePageURL();
};

} // namespace snippets
