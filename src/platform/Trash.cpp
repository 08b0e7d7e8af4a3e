#include "platform/Trash.h"

#include "platform/FileModes.h"
#include "platform/SafeFileWrite.h"
#include "platform/TemporaryFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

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

Trash::TestHooks &testHooks() {
    static Trash::TestHooks hooks;
    return hooks;
}

void reach(Trash::Step step, const QString &path, const QString &kept) {
    if (testHooks().atStep)
        testHooks().atStep(step, path, kept);
}

QByteArray encoded(const QString &path) {
    return QFile::encodeName(path);
}

QString tr(const char *text) {
    return QCoreApplication::translate("Trash", text);
}

bool fail(Error *error, int code, const QString &text, const QString &path) {
    Error::assign(error, Error::posix(code, text.arg(QFileInfo(path).fileName())));
    return false;
}

bool cannotExchange(int code) {
    return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP;
}

// Whether a file system refused a hard link because it has none, or none for this file.
bool cannotLink(int code) {
    return code == EPERM || code == EOPNOTSUPP || code == EMLINK || code == ENOSYS;
}

// Gives the file at path a second name, second, that keeps it once another file takes its place:
// a hard link, or a copy where the file system has none.
bool keepUnderSecondName(const QString &path, const QString &second, Error *error) {
    if (!testHooks().linkRefused) {
        if (::link(encoded(path).constData(), encoded(second).constData()) == 0)
            return true;
        if (!cannotLink(errno))
            return fail(error, errno, tr("“%1” could not be replaced."), path);
    }
    return SafeFileWrite::createCopy(path, second, error);
}

// Puts the finished file fresh in the place of the file at path in one step; *kept: where the
// old file is then (fresh's name when the two entries were exchanged, else its second name). On
// failure path holds the old file and fresh the new one.
bool putInPlace(const QString &fresh, const QString &path, QString *kept, Error *error) {
    // Noted first: a run that ends before the old file reaches the trash leaves it under a
    // temporary name, which the next start must keep rather than sweep.
    if (!TemporaryFiles::noteMoveThrough(fresh, path))
        return fail(error, EIO, tr("“%1” could not be replaced."), path);
    const int exchanged = testHooks().exchangeRefused
                              ? EINVAL
                              : (::renameat2(AT_FDCWD, encoded(fresh).constData(), AT_FDCWD,
                                             encoded(path).constData(), RENAME_EXCHANGE) == 0
                                     ? 0
                                     : errno);
    if (exchanged == 0) {
        *kept = fresh;
        return true;
    }
    if (!cannotExchange(exchanged))
        return fail(error, exchanged, tr("“%1” could not be replaced."), path);
    const QString second = SafeFileWrite::temporaryPathFor(path);
    if (!TemporaryFiles::noteMoveThrough(second, path))
        return fail(error, EIO, tr("“%1” could not be replaced."), path);
    if (!keepUnderSecondName(path, second, error))
        return false;
    if (::rename(encoded(fresh).constData(), encoded(path).constData()) != 0) {
        const int code = errno;
        ::unlink(encoded(second).constData());
        return fail(error, code, tr("“%1” could not be replaced."), path);
    }
    *kept = second;
    return true;
}

// Moves the old file at kept beside path under a free name; that name, or an empty string.
QString keepBeside(const QString &kept, const QString &path) {
    // The name chosen may be taken by the time of the rename: choose again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString name = freeNameForReplaced(path);
        if (name.isEmpty())
            return {};
        const int code = renameWithoutReplacing(kept, name);
        if (code == 0)
            return name;
        if (code != EEXIST)
            return {};
    }
    return {};
}

// The .trashinfo text info with its origin (the Path= line) in the folder it names, but under
// originalName in place of movedName, the name the item had when it was moved; null when info
// names no item of that name.
QByteArray withOrigin(const QByteArray &info, const QString &movedName,
                      const QString &originalName) {
    QList<QByteArray> lines = info.split('\n');
    for (QByteArray &line : lines) {
        if (!line.startsWith("Path="))
            continue;
        const QByteArray origin = QByteArray::fromPercentEncoding(line.mid(5));
        const qsizetype slash = origin.lastIndexOf('/');
        if (origin.mid(slash + 1) != encoded(movedName))
            return {};
        line = "Path=" + (origin.left(slash + 1) + encoded(originalName)).toPercentEncoding("/");
        return lines.join('\n');
    }
    return {};
}

// "Story.txt", then "Story-1.txt" and so on, as the trash names items whose names it holds.
QString trashName(const QFileInfo &original, int number) {
    if (number == 0)
        return original.fileName();
    const QString suffix =
        original.suffix().isEmpty() ? QString() : QLatin1Char('.') + original.suffix();
    return QStringLiteral("%1-%2%3").arg(original.completeBaseName()).arg(number).arg(suffix);
}

// The item moved to the trash at trashed from a temporary name beside original, named and
// recorded as original: the trash shows it as that document, and "Restore" puts it back in its
// place. Where the item is then.
QString nameAfterOriginal(const QString &trashed, const QString &movedFrom,
                          const QString &original) {
    const QFileInfo item(trashed);
    const QString infoFolder = QDir::cleanPath(item.absolutePath() + QStringLiteral("/../info"));
    const QString info =
        infoFolder + QLatin1Char('/') + item.fileName() + QStringLiteral(".trashinfo");
    QFile file(info);
    if (!file.open(QIODevice::ReadOnly))
        return trashed;
    const QByteArray named =
        withOrigin(file.readAll(), QFileInfo(movedFrom).fileName(), QFileInfo(original).fileName());
    file.close();
    if (named.isNull())
        return trashed;
    for (int number = 0; number < 100; ++number) {
        const QString name = trashName(QFileInfo(original), number);
        const QString nameInfo =
            infoFolder + QLatin1Char('/') + name + QStringLiteral(".trashinfo");
        // The .trashinfo first, as the trash reserves a name.
        Error error;
        if (!SafeFileWrite::create(nameInfo, named, &error)) {
            if (SafeFileWrite::systemErrorOf(error) == EEXIST)
                continue;
            break;
        }
        const QString renamed = item.absolutePath() + QLatin1Char('/') + name;
        const int code = renameWithoutReplacing(trashed, renamed);
        if (code == 0) {
            QFile::remove(info);
            return renamed;
        }
        QFile::remove(nameInfo);
        if (code != EEXIST)
            break;
    }
    // Its name in the trash stays, but it goes back to its document's place.
    SafeFileWrite::replace(info, named);
    return trashed;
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

void Trash::setTestHooks(TestHooks hooks) {
    testHooks() = std::move(hooks);
}

bool Trash::replaceKeepingOld(const QString &path, const QByteArray &contents, QString *keptPath,
                              Error *error) {
    if (keptPath)
        keptPath->clear();
    const QFileInfo old(path);
    if (!old.exists() && !old.isSymLink())
        return SafeFileWrite::create(path, contents, error);
    if (!old.isFile() || old.isSymLink())
        return SafeFileWrite::replace(path, contents, error);
    // The new file, no more open than the old one, waits whole beside it.
    SafeFileWrite::Options inPlace;
    inPlace.copiedMode = FileModes::modeOf(path);
    const QString fresh = SafeFileWrite::writeBeside(path, contents, error, inPlace);
    if (fresh.isEmpty())
        return false;
    reach(Step::Written, path, fresh);
    QString kept;
    if (!putInPlace(fresh, path, &kept, error)) {
        ::unlink(encoded(fresh).constData());
        return false;
    }
    reach(Step::Replaced, path, kept);
    QString trashed;
    if (moveToTrash(kept, &trashed)) {
        trashed = nameAfterOriginal(trashed, kept, path);
        if (keptPath)
            *keptPath = trashed;
        return true;
    }
    // No trash: the old file stays beside its place.
    const QString beside = keepBeside(kept, path);
    if (!beside.isEmpty()) {
        if (keptPath)
            *keptPath = beside;
        return true;
    }
    // Kept nowhere: the old file takes its place again.
    ::rename(encoded(kept).constData(), encoded(path).constData());
    return fail(error, EEXIST, tr("No name is free to keep “%1”."), path);
}

} // namespace platform
