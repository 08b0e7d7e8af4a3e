#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

namespace platform {

// The desktop's trash (the freedesktop trash: ~/.local/share/Trash, a .trashinfo beside each
// item that says where it came from), from which the user puts back what went there.
class Trash {
public:
    // Moves the item at path into the trash; trashedPath: where it went. False, with the error,
    // where no trash takes it; the item then stays where it was.
    static bool moveToTrash(const QString &path, QString *trashedPath = nullptr,
                            Error *error = nullptr);
    // Puts an item moved to the trash back at original and forgets its .trashinfo; false when
    // something stands at original.
    static bool putBack(const QString &trashedPath, const QString &original);

    // Replaces the file at path with contents and keeps the file it replaces, so that the
    // replacement can be undone: in the trash, or, where no trash takes it, as a copy beside it
    // under a free name ("Story (replaced).txt"). keptPath: where the old file is (empty when
    // nothing stood at path). False, with the error, when the contents could not be written: the
    // old file is then where it was.
    static bool replaceKeepingOld(const QString &path, const QByteArray &contents,
                                  QString *keptPath = nullptr, Error *error = nullptr);
};

} // namespace platform
