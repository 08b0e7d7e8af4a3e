#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {
class ViewController;
}

// Names the file system holds that are not valid UTF-8, and so not text (written on a system in
// another encoding: Latin-1, say). Decoded, their odd bytes become replacement characters, and the
// name may be another entry's, or none: Kelvora shows such a name with a mark, never reaches the
// entry through it, and gives the entry a text name when the user asks.
namespace EncodedNames {

// The name as a row shows it: decoded, and marked.
QString shownName(const QString &decodedName);

// A text name for the bytes of a name: its UTF-8 parts as they are, each other byte read as
// Windows-1252 (the usual encoding of such names), and one that stands for no character there as
// "_".
QString textNameFor(const QByteArray &encodedName);

// Renames the entry at encodedPath, in a folder whose own path is text, to a free name in that
// folder made of textNameFor(); nothing that stands there is replaced. The new path, or a null
// string with *error.
QString renameToText(const QByteArray &encodedPath, platform::Error *error = nullptr);

// Tells over presenter why the entry at encodedPath (name, decoded) is opened (thenOpen) or
// deleted under a text name only, and offers to give it one. Once the user agrees and it is
// renamed, the store hears of the new name and renamed receives it (to open it); a rename that
// fails is told over presenter.
void offerTextName(platform::ViewController *presenter, const QString &name,
                   const QByteArray &encodedPath, bool thenOpen,
                   std::function<void(const QString &renamed)> renamed);

} // namespace EncodedNames
