#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

// How the editor writes a document's text: in its own file, and in a recovery copy when it
// cannot be kept there.
namespace DocumentFiles {

// Writes bytes to the document's file at path (its folder made when missing); *created tells
// whether nothing stood there before. A new file (a conflict or recovery copy) never replaces
// what may have appeared there; a document that is a symbolic link is refused rather than
// written through.
bool writeInPlace(const QString &path, const QByteArray &bytes, bool *created,
                  platform::Error *error);

// Writes text as UTF-8 to a new recovery copy of originalPath, named as a conflict copy, in the
// first place that takes it: beside the file, else at the top of Documents. The copy's path, or
// a null string with *error.
QString writeRecoveryCopy(const QString &originalPath, const QString &text, platform::Error *error);

} // namespace DocumentFiles
