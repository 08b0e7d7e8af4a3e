#include "shell/support/FileManagerAdditions.h"

#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"
#include "platform/TemporaryFiles.h"
#include "shell/support/SetAdditions.h"
#include "shell/support/StringAdditions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::Error;

namespace FileManagerAdditions {

namespace {

QString basePath(SearchPathDirectory directory) {
    switch (directory) {
    case SearchPathDirectory::Documents:
        return platform::Sandbox::documentsPath();
    case SearchPathDirectory::ApplicationSupport:
        return QFileInfo(platform::Sandbox::applicationSupportPath()).path();
    case SearchPathDirectory::Caches:
        return platform::Sandbox::cachesPath();
    case SearchPathDirectory::Temporary:
        return platform::Sandbox::temporaryPath();
    }
    return QString();
}

Error directoryError(DirectoryLocationError code, SearchPathDirectory directory) {
    const QString description =
        code == NoPathFoundForDirectory
            ? QStringLiteral("No path found for directory in domain.")
            : QStringLiteral("File exists at requested directory location.");
    return Error(DirectoryLocationDomain, code, description,
                 {{QStringLiteral("NSSearchPathDirectory"), int(directory)},
                  {QStringLiteral("NSSearchPathDomainMask"), 1}});
}

QString errorText(const Error &error) {
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"")
        .arg(error.domain())
        .arg(error.code())
        .arg(error.description());
}

QString displayName(const QString &path) {
    return QFileInfo(path).fileName();
}

Error moveError(int code, const QString &source, const QString &destination) {
    if (code == EEXIST || code == ENOTEMPTY) {
        return Error::posix(code, QStringLiteral("“%1” couldn’t be moved because an item named "
                                                 "“%2” already exists.")
                                      .arg(displayName(source), displayName(destination)));
    }
    return Error::posix(code, QStringLiteral("“%1” couldn’t be moved to “%2”: %3.")
                                  .arg(displayName(source), displayName(destination),
                                       QString::fromLocal8Bit(std::strerror(code))));
}

QString temporarySibling(const QString &path) {
    const QString folder = QFileInfo(path).path();
    return folder + QStringLiteral("/.kelvora-move-") +
           QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A move between file systems: a file is copied beside the destination and put in place without
// replacing anything (the safe writer's copy), then the source is removed.
int copyFileAcrossFileSystems(const QString &source, const QString &destination) {
    if (!QFileInfo(source).isFile() || QFileInfo(source).isSymLink()) {
        return EXDEV;
    }
    Error error;
    if (!platform::SafeFileWrite::createCopy(source, destination, &error)) {
        return platform::SafeFileWrite::systemErrorOf(error);
    }
    if (!QFile::remove(source)) {
        qWarning("The moved file %s could not be removed from its old place", qPrintable(source));
    }
    return 0;
}

std::function<void()> &caseRenameStep() {
    static std::function<void()> step;
    return step;
}

bool moveCaseOnly(const QString &source, const QString &destination, Error *error) {
    const QString temporary = temporarySibling(source);
    // Between the two steps the item stands under a name no one sees, nor syncs: should the
    // process end there, the next start puts it back.
    platform::TemporaryFiles::noteMoveThrough(temporary, source);
    int code = platform::renameWithoutReplacing(source, temporary);
    if (code != 0) {
        Error::assign(error, moveError(code, source, destination));
        return false;
    }
    if (caseRenameStep()) {
        caseRenameStep()();
    }
    code = platform::renameWithoutReplacing(temporary, destination);
    if (code == 0) {
        return true;
    }
    Error failure = moveError(code, source, destination);
    if (platform::renameWithoutReplacing(temporary, source) != 0) {
        failure = Error::posix(
            code, failure.description() +
                      QStringLiteral(" The item was left as “%1”.").arg(displayName(temporary)));
    }
    Error::assign(error, failure);
    return false;
}

} // namespace

QString findOrCreateDirectory(SearchPathDirectory directory, const QString &appendComponent,
                              Error *error) {
    QString path = basePath(directory);
    if (path.isEmpty()) {
        Error::assign(error, directoryError(NoPathFoundForDirectory, directory));
        return QString();
    }
    if (!appendComponent.isEmpty()) {
        path += QLatin1Char('/') + appendComponent;
    }
    const QFileInfo info(path);
    if (info.exists() && info.isDir()) {
        Error::assign(error, Error());
        return path;
    }
    if (info.exists() || info.isSymLink()) {
        Error::assign(error, directoryError(FileExistsAtDirectoryLocation, directory));
        return QString();
    }
    if (!platform::Sandbox::ensureFolder(path, error)) {
        return QString();
    }
    return path;
}

QString applicationSupportDirectory() {
    Error error;
    const QString path = findOrCreateDirectory(SearchPathDirectory::ApplicationSupport,
                                               platform::Sandbox::executableName(), &error);
    if (path.isNull()) {
        qWarning("Unable to find or create application support directory:\n%s",
                 qPrintable(errorText(error)));
    }
    return path;
}

QString documentDirectory() {
    Error error;
    const QString path = findOrCreateDirectory(SearchPathDirectory::Documents, {}, &error);
    if (path.isNull()) {
        qWarning("Unable to find or create document directory:\n%s", qPrintable(errorText(error)));
    }
    return path;
}

QString readOnlyInboxDirectory() {
    return platform::Sandbox::inboxPath();
}

QString tempDirectory() {
    const QString path = basePath(SearchPathDirectory::Temporary);
    Error error;
    if (!platform::Sandbox::ensureFolder(path, &error)) {
        qWarning("Unable to find or create temp directory:\n%s", qPrintable(errorText(error)));
    }
    return path;
}

QString tempDirectoryUnusedPath() {
    return platform::TemporaryFiles::newPath(tempDirectory(),
                                             platform::TemporaryFiles::ScratchPrefix);
}

void setCaseRenameStepForTesting(std::function<void()> step) {
    caseRenameStep() = std::move(step);
}

bool my_moveItemAtPath(const QString &source, const QString &destination, Error *error) {
    if (QDir::cleanPath(source) == QDir::cleanPath(destination)) {
        if (QFileInfo::exists(source) || QFileInfo(source).isSymLink()) {
            return true;
        }
        Error::assign(error, moveError(ENOENT, source, destination));
        return false;
    }
    if (StringAdditions::isEqualToDropboxPath(source, destination)) {
        return moveCaseOnly(source, destination, error);
    }
    int code = platform::renameWithoutReplacing(source, destination);
    if (code == EXDEV) {
        code = copyFileAcrossFileSystems(source, destination);
    }
    if (code != 0) {
        Error::assign(error, moveError(code, source, destination));
        return false;
    }
    return true;
}

namespace {

// The normalised names of every entry of folder, hidden ones included.
bool listNormalizedNames(const QString &folder, QSet<QString> *names, Error *error) {
    DIR *directory = ::opendir(QFile::encodeName(folder).constData());
    if (!directory) {
        const int code = errno;
        Error::assign(error,
                      Error::posix(code, QStringLiteral("The folder “%1” couldn’t be read "
                                                        "to choose a free name: %2.")
                                             .arg(displayName(folder),
                                                  QString::fromLocal8Bit(std::strerror(code)))));
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(directory);
        if (!entry) {
            break;
        }
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        names->insert(StringAdditions::normalizedDropboxPath(QFile::decodeName(name)));
    }
    const int code = errno;
    ::closedir(directory);
    if (code != 0) {
        Error::assign(error, Error::posix(code, QStringLiteral("The folder “%1” couldn’t be read "
                                                               "to choose a free name.")
                                                    .arg(displayName(folder))));
        return false;
    }
    return true;
}

} // namespace

QString pathTakingName(const QString &path, const QString &except) {
    const QFileInfo wanted(QDir::cleanPath(path));
    const QString name = wanted.fileName();
    if (name.isEmpty()) {
        return QString();
    }
    const QString skipped = except.isEmpty() ? QString() : QDir::cleanPath(except);
    const QDir folder(wanted.path());
    const QStringList entries = folder.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    const QString key = StringAdditions::normalizedDropboxPath(name);
    QString sameKey;
    for (const QString &entry : entries) {
        const QString candidate = folder.filePath(entry);
        if (candidate == skipped) {
            continue;
        }
        if (entry == name) {
            return candidate;
        }
        if (sameKey.isNull() && StringAdditions::normalizedDropboxPath(entry) == key) {
            sameKey = candidate;
        }
    }
    return sameKey;
}

QString conflictPathForPath(const QString &path, bool includeMessage, Error *error) {
    const QFileInfo info(QDir::cleanPath(path));
    const QString name = info.fileName();
    if (path.isEmpty() || name.isEmpty() || name == QLatin1String(".") ||
        path.split(QLatin1Char('/')).contains(QLatin1String(".."))) {
        Error::assign(error, Error::posix(EINVAL, QStringLiteral("“%1” is not a valid name for "
                                                                 "a file or folder.")
                                                      .arg(path)));
        return QString();
    }
    const QString folder = info.path();
    if (!platform::Sandbox::ensureFolder(folder, error)) {
        return QString();
    }
    QSet<QString> names;
    if (!listNormalizedNames(folder, &names, error)) {
        return QString();
    }
    const QString freeName =
        SetAdditions::conflictNameForNameInNormalizedSet(names, name, includeMessage);
    return folder.endsWith(QLatin1Char('/')) ? folder + freeName
                                             : folder + QLatin1Char('/') + freeName;
}

QString conflictPathForPath(const QString &path, Error *error) {
    return conflictPathForPath(path, true, error);
}

} // namespace FileManagerAdditions
