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
// "/", without control characters (C0, DEL, C1: a terminal listing the folder would obey them)
// and without a surrogate half that has no partner (it has no UTF-8 form, so the file would get
// another name than the server's).
bool isAcceptableName(const QString &name);

// The name as a log line or a message may show it: control characters and unpaired surrogate
// halves written as escapes ("\x1b", "\ud800"), everything else as it stands.
QString printableName(const QString &name);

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

// path as it stands on disk below localRoot: each component that does not exist as written is
// replaced by the one entry of its folder that differs from it only in Unicode normalisation
// ("Café" composed or decomposed). Components that match nothing stay as written.
QString onDiskPath(const QString &path, const QString &localRoot);

// The modification time as the file system keeps it (nanoseconds included); nothing when the
// entry cannot be read. Links are not followed.
struct FileTime {
    qint64 seconds = 0;
    long nanoseconds = 0;
    bool operator==(const FileTime &other) const = default;
};
std::optional<FileTime> modificationTime(const QString &path);

// What the file system tells of a file at one moment. A write, a truncation, a file renamed over
// it or a change of its times gives another stamp: the change time (ctime) moves with each of
// them, and no tool can set it back the way modification times are set back (cp -p, rsync -a,
// touch -r, a restore from a backup).
struct FileStamp {
    FileTime modified;
    FileTime changed;
    qint64 size = 0;
    quint64 inode = 0;
    bool operator==(const FileStamp &other) const = default;
};
// Links are not followed; nothing when the entry cannot be read.
std::optional<FileStamp> fileStamp(const QString &path);

// Dropbox's content hash of the file's bytes (a symbolic link is refused, not followed); a null
// string with *error when the file cannot be read.
QString contentHash(const QString &path, platform::Error *error = nullptr);

// A file's content hash with the stamp the file kept from before it was read until after: what
// the content was under that stamp. Nothing when the file cannot be read or changed meanwhile.
// Safe on any thread.
struct StampedHash {
    FileStamp stamp;
    QString hash;
};
std::optional<StampedHash> stampedContentHash(const QString &path);

// Whether the file's time is exactly date (whole seconds, no fraction).
bool hasModificationDate(const QString &path, const QDateTime &date);

// Sets the modification (and access) time of path to date, in whole seconds.
bool setModificationDate(const QString &path, const QDateTime &date,
                         platform::Error *error = nullptr);

// Makes the empty placeholder of a file that is coming down, at path itself, dated date; nothing
// that stands at path (a link included) is replaced. Not flushed: the record that says
// "placeholder" is saved only after the disk was flushed.
bool createPlaceholder(const QString &path, const QDateTime &date,
                       platform::Error *error = nullptr);

// Whether the two files hold the same bytes (read in pieces, so of any size).
bool haveSameContents(const QString &first, const QString &second);

// Larger files are never merged (a local change to one is kept in a conflict copy) and never
// read into memory: they are copied and moved whole.
inline constexpr qint64 MaximumMergeSize = qint64(32) * 1024 * 1024;

// The regular file at path opened to read (its descriptor); -1 with *error otherwise. A symbolic
// link is not followed but refused, and whatever else stands there is refused without waiting on
// it: a pipe would hold the caller until another program writes into it.
int openRegularFile(const QString &path, platform::Error *error);

// The whole file, or nothing with *error; a symbolic link is not followed but refused.
std::optional<QByteArray> readFile(const QString &path, platform::Error *error = nullptr);

// The error of a symbolic link that the sync met where it would read or write a file.
platform::Error linkNotSyncedError(const QString &path);

// Whether anything (a link included) stands at path.
bool entryExists(const QString &path);

} // namespace SyncFiles
