#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace RecoveryReserve {
class Share;
}

// How the editor writes a document's text: in its own file, and in a recovery copy when it
// cannot be kept there.
namespace DocumentFiles {

inline const QString DocumentFilesErrorDomain = QStringLiteral("DocumentFilesErrorDomain");

enum ErrorCode {
    ReadOnly = 1, // the document's file may be read but not changed (its mode, its file system)
};

// Writes bytes to the document's file at path (its folder made when missing, but never the
// Documents folder: see Sandbox::ensureFolder()); *created tells whether nothing stood there
// before. A new file (a conflict or recovery copy) never replaces what may have appeared there,
// and is no more open than the document it copies, whose mode was documentMode (negative:
// unknown); a document that is a symbolic link is refused rather than written through, and a
// read-only one is refused rather than replaced.
bool writeInPlace(const QString &path, const QByteArray &bytes, bool *created,
                  platform::Error *error, int documentMode = -1);

// Whether error says that the document cannot be changed in its place whatever is tried again:
// the file is read-only or immutable, or its folder or file system takes no writes.
bool cannotBeChangedInPlace(const platform::Error &error);

// Writes text as UTF-8 to a new recovery copy of originalPath, named as a conflict copy, in the
// first place that takes it: beside the file (when its folder is still there), else at the top
// of Documents, else in the recovered-texts folder of the user's cache folder, else in the room
// that share keeps on Documents' disk (when one is given), else in the recovered-texts folder of
// the user's runtime folder, which lasts only until the logout. The folders outside Documents are
// the user's alone (PrivateFolder): one that is not is passed over. The copy is no more open than
// the document, whose mode is documentMode (negative: the mode of the file at originalPath, if
// any). The copy's path, or a null string with the last place's *error.
QString writeRecoveryCopy(const QString &originalPath, const QString &text, platform::Error *error,
                          int documentMode = -1, RecoveryReserve::Share *share = nullptr);

// The folders outside Documents that take recovery copies when Documents has no room, in the
// order they are tried. A copy there is out of the user's sight (and one in the runtime folder
// goes at logout), so each launch brings them back.
QStringList recoveryFoldersOutsideDocuments();

// Whether name is one a recovery copy is given (a conflict copy's, with its message).
bool isRecoveryCopyName(const QString &name);

struct RecoveredTexts {
    QStringList broughtIn;   // their new paths at the top of Documents
    QStringList leftOutside; // copies that found no room in Documents and stay where they are
    // What the user should hear of the room kept for unsaved text (RecoveryReserve::takeNews()).
    QList<platform::Error> news;
};

// Moves every recovery copy kept outside Documents, and the words an ended run left in the room
// kept for them, to the top of Documents, under a name no document there has; a copy leaves its
// place only once it is whole in its new place. Only what Kelvora wrote is taken: a regular file
// of the user's, in a folder of the user's alone, named as a recovery copy (or a share of an
// ended run's); a link is never followed, and a pipe or a device is not waited on. While
// Documents is missing, everything stays where it is.
RecoveredTexts bringRecoveredTextsIntoDocuments();

} // namespace DocumentFiles
