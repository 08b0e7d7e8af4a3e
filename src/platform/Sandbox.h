#pragma once

#include "platform/Error.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// The application's folders. By default Documents is the user's documents folder plus "Kelvora",
// and the private folders lie under the XDG data, cache and runtime folders of the application.
// When $KELVORA_HOME is set, every folder lies below it (tests give each case its own).
//
// Every getter creates its folder when it is missing, except documentsPath() and inboxPath().
// The Inbox is made by whoever hands a file over and removed after use; it lies outside
// Documents, so it is never synced.
class Sandbox {
public:
    static QString executableName();

    // Never made here, nor by ensureFolder(): an empty folder made where the user's synced one
    // went missing would be taken for it, and the user who puts theirs back would find it nested
    // inside. Only the document store knows whether a folder may be made there (PathController::
    // ensureLocalRoot()).
    static QString documentsPath();
    // What a road that needs the Documents folder at path says when it is missing.
    static Error documentsFolderMissingError(const QString &path);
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
    // there in advance: "Recovery Reserve" below the data folder when that lies on the same disk,
    // else a hidden ".kelvora-recovery-reserve" beside Documents (which may be a link to another
    // disk). It is the user's alone (PrivateFolder): where something that is not stands at the
    // name, one of the user's beside it with a suffix is taken, or made.
    struct ReservePlace {
        QString path;         // made when missing; null when no such folder can be had there
        QList<Error> refused; // what stood where the folder was looked for, and why it was not used
    };
    static ReservePlace recoveryReserve();
    static QString recoveryReservePath() { return recoveryReserve().path; }
    // Every folder of the user's alone that recoveryReserve() gives, or gave an earlier run
    // (Documents since moved to another disk), as they stand: none is made.
    static QStringList recoveryReserveFolders();
    // The folders that hold Kelvora's private files (defaults, store, caches, tmp), below which
    // nothing is the user's; not created.
    static QStringList privateFolders();

    // Creates path and its parents when missing; never the Documents folder: a path at or below
    // it while it is missing gets documentsFolderMissingError().
    static bool ensureFolder(const QString &path, Error *error = nullptr);

private:
    static QString homeOverride();
    static QString dataHome();
    static QString cacheHome();
    static QString madeFolder(const QString &path);
    // Where recoveryReserve() looks, in order: a parent folder and a name in it.
    struct ReserveCandidate {
        QString parent;
        QString name;
    };
    static QList<ReserveCandidate> reserveCandidates();
};

} // namespace platform
