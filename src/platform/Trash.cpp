#include "platform/Trash.h"

#include "platform/FileModes.h"
#include "platform/SafeFileWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

namespace platform {

namespace {

// Whether trashed lies in a trash folder: where no trash can be made, the platform's move may land
// in the process's working folder instead.
bool isInTrashFolder(const QString &trashed) {
    QDir trash = QFileInfo(trashed).dir();
    if (trash.dirName() != QLatin1String("files") || !trash.cdUp())
        return false;
    const QString name = trash.dirName();
    QDir top = trash;
    return name == QLatin1String("Trash") || name.startsWith(QLatin1String(".Trash-")) ||
           (top.cdUp() && top.dirName() == QLatin1String(".Trash"));
}

// "Story.txt" in its folder becomes "Story (replaced).txt", else "Story (replaced 2).txt" and so
// on: a name nothing stands at.
QString freeNameForReplaced(const QString &path) {
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = info.dir().filePath(info.completeBaseName());
    for (int number = 1; number < 1000; ++number) {
        const QString candidate =
            number == 1 ? QStringLiteral("%1 (replaced)%2").arg(stem, suffix)
                        : QStringLiteral("%1 (replaced %2)%3").arg(stem).arg(number).arg(suffix);
        const QFileInfo taken(candidate);
        if (!taken.exists() && !taken.isSymLink())
            return candidate;
    }
    return {};
}

} // namespace

bool Trash::moveToTrash(const QString &path, QString *trashedPath, Error *error) {
    // The home trash is made inside the data folder, which must be there for it.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString trashed;
    if (QFile::moveToTrash(path, &trashed)) {
        if (isInTrashFolder(trashed)) {
            if (trashedPath)
                *trashedPath = trashed;
            return true;
        }
        putBack(trashed, path);
    }
    Error::assign(error, Error::posix(EACCES, QCoreApplication::translate(
                                                  "Trash", "“%1” could not be moved to the trash.")
                                                  .arg(QFileInfo(path).fileName())));
    return false;
}

bool Trash::putBack(const QString &trashedPath, const QString &original) {
    if (renameWithoutReplacing(trashedPath, original) != 0)
        return false;
    const QFileInfo item(trashedPath);
    QDir files = item.dir();
    QDir info(files.filePath(QStringLiteral("../info")));
    QFile::remove(info.filePath(item.fileName() + QStringLiteral(".trashinfo")));
    // What the move made there, when nothing else is in it.
    files.rmdir(files.absolutePath());
    info.rmdir(info.absolutePath());
    return true;
}

bool Trash::replaceKeepingOld(const QString &path, const QByteArray &contents, QString *keptPath,
                              Error *error) {
    const QFileInfo old(path);
    if (!old.exists() && !old.isSymLink()) {
        if (keptPath)
            keptPath->clear();
        return SafeFileWrite::create(path, contents, error);
    }
    if (!old.isFile() || old.isSymLink())
        return SafeFileWrite::replace(path, contents, error);
    QString trashed;
    // The new file takes the place of the old one, and is no more open than it was.
    SafeFileWrite::Options inPlace;
    inPlace.copiedMode = FileModes::modeOf(path);
    if (moveToTrash(path, &trashed)) {
        if (!SafeFileWrite::create(path, contents, error, inPlace)) {
            putBack(trashed, path);
            return false;
        }
        if (keptPath)
            *keptPath = trashed;
        return true;
    }
    // No trash: a copy beside it keeps the old text.
    const QString copy = freeNameForReplaced(path);
    if (copy.isEmpty() || !SafeFileWrite::createCopy(path, copy, error)) {
        if (copy.isEmpty())
            Error::assign(error, Error::posix(EEXIST, QCoreApplication::translate(
                                                          "Trash", "No name is free to keep “%1”.")
                                                          .arg(old.fileName())));
        return false;
    }
    if (!SafeFileWrite::replace(path, contents, error)) {
        QFile::remove(copy);
        return false;
    }
    if (keptPath)
        *keptPath = copy;
    return true;
}

} // namespace platform
