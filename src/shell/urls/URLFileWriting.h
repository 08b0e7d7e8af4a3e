#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringConverter>

namespace shell {

// The file writing of URL commands and handed-over files. Every write is atomic (a temporary file
// in the same folder, then a rename), so a failed write leaves the old file whole.
class URLFileWriting {
public:
    // Appends text to the file at path, made when missing (its folder is not). The file must be a
    // regular file whose contents already read as text in encoding (an empty file does), so that
    // text of another encoding is never mixed in; it is rewritten whole. False with *error
    // otherwise.
    static bool append(const QString &text, const QString &path,
                       QStringConverter::Encoding encoding, platform::Error *error = nullptr);

    // stem.suffix when its name is free (FileManagerAdditions::pathTakingName), else the first
    // free stem-1.suffix ... stem-998.suffix; a null string when all are taken. An empty suffix
    // adds no dot.
    static QString getNextAvailableFileName(const QString &stem, const QString &suffix);

    // Writes data to path (SafeFileWrite); an existing file there is replaced only with
    // replaceExisting (it keeps its mode), and a symbolic link never. A new file made of another
    // file's data, whose mode is sourceMode, is no more open than that file, as a copy made with
    // cp; negative: the data is no file's.
    static bool writeAtomically(const QByteArray &data, const QString &path, bool replaceExisting,
                                platform::Error *error = nullptr, int sourceMode = -1);

    // Removes the sandbox's Inbox with what it holds (a link there is removed, not followed).
    static void removeInbox();

    static constexpr int LastNumberTried = 998;

private:
    static bool fail(platform::Error *error, int code, const QString &description);
};

} // namespace shell
