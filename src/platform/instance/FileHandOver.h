#pragma once

#include "platform/Error.h"

#include <QString>

namespace platform {

// Handing a file to the application: the file is copied into the sandbox's Inbox first (the
// application works on the copy and removes the Inbox after use), as a platform does for a file
// opened in another application.
class FileHandOver {
public:
    static constexpr qint64 MaximumFileSize = qint64(256) * 1024 * 1024;

    // Copies the regular file at path into the Inbox under its own name, numbered ("name-1.txt")
    // when the Inbox holds that name already; never replaces anything. Returns the copy's path, or
    // a null string with *error when path is not a readable file or is larger than the maximum.
    static QString copyIntoInbox(const QString &path, Error *error = nullptr);

private:
    static QString freeInboxPath(const QString &inbox, const QString &fileName);
};

} // namespace platform
