#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace platform {

inline const QString SafeFileWriteErrorDomain = QStringLiteral("SafeFileWriteErrorDomain");

// The one way Kelvora writes a document: the bytes go into a temporary file in the same folder
// (a short name, so any valid name fits the file system's limit), reach the disk, and only then
// take their place in one rename. A reader sees the old file or the new one, never a part.
//
// Nothing is ever written through a symbolic link: a link at the path is refused, not followed.
// A new file gets the permissions the user's umask gives; a replaced file keeps its own.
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
    };

    struct Options {
        // Given to the new file before it takes its place; invalid: the time of writing.
        QDateTime modificationDate;
    };

    // Replaces the file at path (or creates it when nothing stands there) with contents.
    static bool replace(const QString &path, const QByteArray &contents, Error *error = nullptr,
                        const Options &options = {});
    // Creates path with contents; nothing that stands there (a link included) is replaced.
    static bool create(const QString &path, const QByteArray &contents, Error *error = nullptr,
                       const Options &options = {});

    // For writers that fill their own temporary file (a download): temporaryPathFor() names it,
    // beside path; replaceWith() or createFrom() then put the finished file in place with the
    // same rules as above. The temporary file belongs to the caller: when it cannot take its
    // place it stays, for the caller to use otherwise or remove.
    static QString temporaryPathFor(const QString &path);
    static bool replaceWith(const QString &temporaryPath, const QString &path,
                            Error *error = nullptr);
    static bool createFrom(const QString &temporaryPath, const QString &path,
                           Error *error = nullptr);

    // Whether name is one temporaryPathFor() gives.
    static bool isTemporaryName(const QString &name);
    static constexpr const char *TemporaryPrefix = ".kelvora-write-";
};

} // namespace platform
