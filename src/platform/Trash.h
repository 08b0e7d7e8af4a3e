#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <functional>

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
    // replacement can be undone: in the trash, named and placed there as the file it was, or,
    // where no trash takes it, beside it under a free name ("Story (replaced).txt").
    //
    // Whoever looks at path meanwhile (a folder listing, an editor, the sync) finds a whole file
    // there at every moment, the old one or the new one, never nothing: the new contents are
    // written beside it and take its place in one step (the two entries exchanged, or, where the
    // file system cannot exchange, the new file renamed over the old one while a second name keeps
    // the old one), and only then does the old file go to the trash. The new file is no more open
    // than the old one was. A run that ends before the old file reached the trash leaves it under
    // a temporary name that the next start keeps (see TemporaryFiles.h).
    //
    // keptPath: where the old file is (empty when nothing stood at path). False, with the error,
    // when the contents could not be written or the old file kept nowhere: the old file is then
    // where it was.
    static bool replaceKeepingOld(const QString &path, const QByteArray &contents,
                                  QString *keptPath = nullptr, Error *error = nullptr);

    // The steps of a replacement, at which a test may act.
    enum class Step {
        Written,  // the new contents whole beside path; path holds the old file
        Replaced, // path holds the new contents, the old file is under kept, not yet in the trash
    };
    struct TestHooks {
        bool exchangeRefused = false; // as on a file system that cannot exchange entries
        bool linkRefused = false;     // ... nor give a file a second name
        std::function<void(Step step, const QString &path, const QString &kept)> atStep;
    };
    // Process-wide; for tests only.
    static void setTestHooks(TestHooks hooks);
};

} // namespace platform
