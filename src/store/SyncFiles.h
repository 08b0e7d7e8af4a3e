#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// File steps of the sync: names from the server checked before they become paths, exact
// modification times, and files replaced in one step.
namespace SyncFiles {

// A name the server gave that can stand as one local entry: not empty, not "." or "..", without
// "/" or NUL.
bool isAcceptableName(const QString &name);

// folder + "/" + name when name is acceptable and the result lies strictly inside localRoot
// (judged by components); a null string otherwise.
QString childPath(const QString &folder, const QString &name, const QString &localRoot);

// Why the sync may not work in folder: it is not at or below localRoot, or it, or a folder between
// it and localRoot, is a symbolic link (so that it resolves elsewhere than its path says). A null
// error when its real path is the real path of localRoot followed by its own components; folders
// that do not exist yet count as they are named. localRoot itself may be or lie below a link.
platform::Error folderContainmentError(const QString &folder, const QString &localRoot);

// Whether path is a symbolic link (it is not followed).
bool isSymbolicLink(const QString &path);

// The modification time as the file system keeps it (nanoseconds included); nothing when the
// entry cannot be read. Links are not followed.
struct FileTime {
    qint64 seconds = 0;
    long nanoseconds = 0;
    bool operator==(const FileTime &other) const = default;
};
std::optional<FileTime> modificationTime(const QString &path);

// Whether the file's time is exactly date (whole seconds, no fraction).
bool hasModificationDate(const QString &path, const QDateTime &date);

// Sets the modification (and access) time of path to date, in whole seconds.
bool setModificationDate(const QString &path, const QDateTime &date,
                         platform::Error *error = nullptr);

// Writes contents to a temporary file beside path and renames it over path, so that path holds
// either its old or its new contents, never a part. With a valid date the new file carries it.
bool replaceFileAtomically(const QString &path, const QByteArray &contents,
                           const QDateTime &modificationDate = {},
                           platform::Error *error = nullptr);

// Renames from over to, replacing what stands at to in one step (both in one folder); a file it
// replaces passes its permissions on.
bool renameOver(const QString &from, const QString &to, platform::Error *error = nullptr);

// Writes contents to path only when nothing stands there (never replacing an entry).
bool writeNewFile(const QString &path, const QByteArray &contents,
                  platform::Error *error = nullptr);

// The whole file, or nothing with *error; a symbolic link is not followed but refused.
std::optional<QByteArray> readFile(const QString &path, platform::Error *error = nullptr);

// The error of a symbolic link that the sync met where it would read or write a file.
platform::Error linkNotSyncedError(const QString &path);

// Whether anything (a link included) stands at path.
bool entryExists(const QString &path);

} // namespace SyncFiles
