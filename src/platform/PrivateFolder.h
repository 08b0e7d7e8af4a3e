#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// The folders that hold words out of the user's sight (the room kept for unsaved text, the copies
// of text that could not be saved in its place) are the user's alone. Kelvora makes them 0700,
// and never uses one that another user owns, that anyone may write to, or where a symbolic link
// or something other than a folder stands: whoever else could write there could plant a file for
// Kelvora to bring into Documents (and the sync to upload), a pipe that blocks the launch that
// reads it, or a link through which the user's words would go elsewhere. A folder of the user's
// that is open only to its group or readable by others (as an earlier version made it, under the
// umask) is narrowed to 0700 and used.
//
// What is found in such a folder is taken only as a regular file of the user's, opened without
// following a link and without waiting on a pipe or a device.
namespace PrivateFolder {

inline const QString PrivateFolderErrorDomain = QStringLiteral("PrivateFolderErrorDomain");

enum ErrorCode {
    NotPrivate = 1, // it stands, but is not the user's alone (the description says why)
    NotMade = 2,    // nothing stands there, and it could not be made
};

// Whether the folder at path is the user's alone (narrowed to 0700 first where that is the
// user's to do). False with *error: NotPrivate, or NotMade when nothing stands there.
bool check(const QString &path, Error *error = nullptr);

// The folder at path, made 0700 when nothing stands there (its missing parents as the umask
// gives them): true when it is the user's alone.
bool ensure(const QString &path, Error *error = nullptr);

// The folders of the user's alone among name and name + "-XXXXXX" in parent, name first; each
// one passed over because it is not the user's alone is added to *refused.
QStringList findAll(const QString &parent, const QString &name, QList<Error> *refused = nullptr);

// The first of findAll(), else name made anew, else a new folder with a fresh suffix, so that a
// name taken by another user never leaves the user without a folder. Null (with *error) when
// none could be made; *refused as for findAll().
QString findOrMake(const QString &parent, const QString &name, QList<Error> *refused = nullptr,
                   Error *error = nullptr);

// The regular file of the user's at path, opened with flags (O_RDONLY, O_WRONLY or O_RDWR;
// nothing is created), closed on exec. A link is not followed and a pipe or a device is not
// waited on: -1 with errno set (ELOOP for a link, EPERM for a file of another user's, EINVAL
// for anything that is not a regular file).
int openOwnFile(const QString &path, int flags);

// The contents of the regular file of the user's at path, opened as openOwnFile() opens it; none
// (errno set) when it is not one or cannot be read. *mode gets its permission bits.
std::optional<QByteArray> readOwnFile(const QString &path, int *mode = nullptr);

// Gives up the user's file at path, whose words are kept elsewhere now: it is removed, or, where
// its folder keeps it (read-only, immutable), emptied, so that it is not taken for words again.
// False when it is neither.
bool discardFile(const QString &path);

} // namespace PrivateFolder

} // namespace platform
