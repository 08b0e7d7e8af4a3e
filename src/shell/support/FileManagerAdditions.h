#pragma once

#include "platform/Error.h"

#include <QString>

#include <functional>

// File-system helpers: the standard folders, fresh temporary paths, renames that never replace
// another entry, and free names for conflict copies and new items.
namespace FileManagerAdditions {

enum class SearchPathDirectory { Documents, ApplicationSupport, Caches, Temporary };

inline const QString DirectoryLocationDomain = QStringLiteral("DirectoryLocationDomain");
enum DirectoryLocationError { NoPathFoundForDirectory = 0, FileExistsAtDirectoryLocation = 1 };

// The folder of the given kind, with appendComponent added when not empty, created with its
// parents when missing (the Documents folder excepted: see Sandbox::ensureFolder()). A null
// string with *error when something that is not a folder stands there or the folder cannot be
// made.
QString findOrCreateDirectory(SearchPathDirectory directory, const QString &appendComponent = {},
                              platform::Error *error = nullptr);

// ".../Application Support/<executable>", created when missing; a null string (and a console
// line) on failure.
QString applicationSupportDirectory();
// The Documents folder (the local root) as it stands; never made here (Sandbox::documentsPath()
// says why): a null string (and a console line) while it is missing.
QString documentDirectory();

// Where handed-over files arrive: the sandbox's Inbox, which lies outside Documents (so it is
// never synced, and a folder of Documents named "Inbox" is an ordinary folder); neither created
// nor checked.
QString readOnlyInboxDirectory();

// The process's temporary folder (created when missing) and a fresh, unused path inside it.
QString tempDirectory();
QString tempDirectoryUnusedPath();

// Moves an item. A rename that only changes letter case or Unicode composition goes through a
// temporary name in the source's folder, and the item is moved back when the second step fails,
// so that on a case-sensitive file system an existing "Notes.txt" is never replaced by
// "notes.txt"; the move is noted in the record of temporary files first, so that the start after a
// process ended between the two steps puts the item back (TemporaryFiles::noteMoveThrough). Any
// other move refuses to replace an existing entry. True when the item now stands at the
// destination.
bool my_moveItemAtPath(const QString &source, const QString &destination,
                       platform::Error *error = nullptr);
// For tests: called between the two steps of a rename in letter case alone.
void setCaseRenameStepForTesting(std::function<void()> step);

// The entry of path's folder that already holds path's name, as its path: the entry of exactly
// that name, else the first (in name order) whose name differs only in letter case or Unicode
// composition, which Dropbox keeps as one item and so as one name
// (StringAdditions::normalizedDropboxPath). A null string when the name is free. The entry at
// except does not count (an item renamed to another case of its own name). Every road that
// brings an item into a folder under a name asks this before it writes.
QString pathTakingName(const QString &path, const QString &except = {});

// A free path in the folder of path for the name of path (see
// SetAdditions::conflictNameForNameInNormalizedSet), with the conflict message when
// includeMessage is set. The folder is created when missing; a folder that cannot be created or
// listed, or a path with a ".." component, gives a null string and *error. The name is free when
// chosen: create the item without replacing anything all the same.
QString conflictPathForPath(const QString &path, bool includeMessage,
                            platform::Error *error = nullptr);
QString conflictPathForPath(const QString &path, platform::Error *error = nullptr);

} // namespace FileManagerAdditions
