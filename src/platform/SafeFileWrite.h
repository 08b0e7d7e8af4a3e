#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace platform {

inline const QString SafeFileWriteErrorDomain = QStringLiteral("SafeFileWriteErrorDomain");

struct SafeFileWriteOptions {
    // Given to the new file before it takes its place; invalid: the time of writing.
    QDateTime modificationDate;
    // The file's permissions (0600 for a secret); negative: a replaced file's own, else for a
    // copy the umask's less what its source denies others, else the umask's.
    int permissions = -1;
    // For a new file made of another file's contents (a conflict or recovery copy, a file handed
    // over) that is not read from it here: that file's mode, so that the copy is no more open.
    int copiedMode = -1;
    // Whether the file reaches the disk before it takes its place. Off only where the caller
    // makes it durable itself before anything relies on it (the sync saves its records after a
    // flush of the whole disk).
    bool flush = true;
};

// The one way Kelvora writes a file (documents, settings, the settings mirror, snippets, the
// keychain file, exports, recovery copies): the bytes go into a temporary file in the same folder
// (a short name, so any valid name fits the file system's limit), reach the disk, and only then
// take their place in one rename. A reader sees the old file or the new one, never a part; on
// any failure (a full disk included) the old file stays as it was and no temporary file is left.
// The temporary file's name says which process wrote it (see TemporaryFiles.h), so that one left
// by a process that was killed is removed at the next start.
//
// Nothing is ever written through a symbolic link: a link at the path is refused, not followed.
// A new file gets the permissions the user's umask gives, a copy no more than its source has, and
// a replaced file keeps its own. The temporary file is the owner's alone (0600, or narrower when
// the file it becomes is) until it is whole: a document kept from others is never readable by
// them on its way, not even in part.
class SafeFileWrite {
public:
    enum ErrorCode {
        SymbolicLink = 1,  // a symbolic link stands at the path
        NotAFile = 2,      // a folder or a special file stands at the path
        AlreadyExists = 3, // create: something stands at the path
        NoFolder = 4,      // the folder of the path does not exist
        WriteFailed = 5,   // the temporary file could not be written (full disk, permissions)
        PlaceFailed = 6,   // the finished file could not take its place
        NoSource = 7,      // the finished temporary file handed in does not exist
        OutOfSpace = 8,    // the disk (or the user's quota) is full
        ReadFailed = 9,    // the file to copy could not be read
    };

    using Options = SafeFileWriteOptions;

    // Replaces the file at path (or creates it when nothing stands there) with contents.
    static bool replace(const QString &path, const QByteArray &contents, Error *error = nullptr,
                        const Options &options = {});
    // Creates path with contents; nothing that stands there (a link included) is replaced.
    static bool create(const QString &path, const QByteArray &contents, Error *error = nullptr,
                       const Options &options = {});

    // The same with a copy of the file at source, read in pieces (a file of any size). A
    // symbolic link at source is refused, and so, at once, is anything that is not a regular
    // file (RegularFile): a pipe, a device, a socket, a folder.
    static bool replaceWithCopy(const QString &source, const QString &path, Error *error = nullptr,
                                const Options &options = {});
    static bool createCopy(const QString &source, const QString &path, Error *error = nullptr,
                           const Options &options = {});

    // Whether error says that the disk was full.
    static bool isOutOfSpace(const Error &error);
    // The system's error number behind error: EEXIST when something stood at the path, EIO
    // when there was none.
    static int systemErrorOf(const Error &error);

    // For writers that fill their own temporary file (a download): temporaryPathFor() names it,
    // beside path; replaceWith() or createFrom() then put the finished file in place with the
    // same rules as above (the file takes the replaced one's mode, or the umask's when it is
    // new, whatever mode its writer gave it). The temporary file belongs to the caller: when it
    // cannot take its place it stays, with its own mode, for the caller to use otherwise or
    // remove.
    static QString temporaryPathFor(const QString &path);
    // Writes contents into a new temporary file beside path (a name from temporaryPathFor()),
    // whole and on the disk, with the mode a new file gets under options (as create() gives
    // it): for a caller that puts it in place itself, and removes it when it does not. Its path,
    // or an empty string with the error, which names path.
    static QString writeBeside(const QString &path, const QByteArray &contents,
                               Error *error = nullptr, const Options &options = {});
    static bool replaceWith(const QString &temporaryPath, const QString &path,
                            Error *error = nullptr);
    static bool createFrom(const QString &temporaryPath, const QString &path,
                           Error *error = nullptr);

    // Whether name is one temporaryPathFor() gives (in this run or an earlier one).
    static bool isTemporaryName(const QString &name);

    // The moment a temporary file holds all it was given and still has the mode it was made
    // with, before it gets its own. Process-wide; for tests only.
    struct TestHooks {
        std::function<void(const QString &temporaryPath)> filled;
    };
    static void setTestHooks(TestHooks hooks);
};

// rename() that never replaces an entry standing at to: 0, or the errno value (EEXIST when
// something stands there). Works for files and folders, also on file systems without
// RENAME_NOREPLACE.
int renameWithoutReplacing(const QString &from, const QString &to);
// The same for paths as the file system holds them (a name that is not UTF-8 included).
int renameWithoutReplacing(const QByteArray &from, const QByteArray &to);

} // namespace platform
