#pragma once

#include "platform/Error.h"

#include <QString>
#include <QStringList>

namespace platform {

// The application's folders. By default Documents is the user's documents folder plus "Kelvora",
// and the private folders lie under the XDG data, cache and runtime folders of the application.
// When $KELVORA_HOME is set, every folder lies below it (tests give each case its own).
//
// Every getter creates its folder when it is missing, except inboxPath(): the Inbox is made by
// whoever hands a file over and removed after use. It lies outside Documents, so it is never
// synced.
class Sandbox {
public:
    static QString executableName();

    static QString documentsPath();
    static QString applicationSupportPath(); // ".../Application Support/<executable>"
    static QString cachesPath();
    // The user's runtime folder for Kelvora (in memory on most systems, emptied at logout); null
    // when the system names none.
    static QString runtimePath();
    // Kelvora's own temporary folder, which no one else may enter (0700, made so when wider).
    static QString temporaryPath();
    static QString inboxPath();
    static QString preferencesPath(); // the folder of the user-defaults file
    // A folder of Kelvora's own, outside Documents but on the disk that holds it, for room kept
    // there in advance: below the data folder when that lies on the same disk, else a hidden
    // folder beside Documents (which may be a link to another disk). Null when neither can be
    // made on that disk.
    static QString recoveryReservePath();
    // The folders that hold Kelvora's private files (defaults, store, caches, tmp), below which
    // nothing is the user's; not created.
    static QStringList privateFolders();

    // Creates path and its parents when missing.
    static bool ensureFolder(const QString &path, Error *error = nullptr);

private:
    static QString homeOverride();
    static QString dataHome();
    static QString cacheHome();
    static QString madeFolder(const QString &path);
};

} // namespace platform
