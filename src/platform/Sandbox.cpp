#include "platform/Sandbox.h"

#include "platform/CocoaErrors.h"
#include "platform/PrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString environmentPath(const char *name) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString() : QDir::cleanPath(value);
}

// The disk a folder lies on (its device), following links; none when it cannot be read.
std::optional<dev_t> diskOf(const QString &path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return status.st_dev;
}

} // namespace

QString Sandbox::executableName() {
    return QStringLiteral("kelvora");
}

QString Sandbox::homeOverride() {
    return environmentPath("KELVORA_HOME");
}

QString Sandbox::dataHome() {
    const QString home = homeOverride();
    if (!home.isEmpty()) {
        return home + QStringLiteral("/Library");
    }
    QString base = environmentPath("XDG_DATA_HOME");
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return base + QLatin1Char('/') + executableName();
}

QString Sandbox::cacheHome() {
    const QString home = homeOverride();
    if (!home.isEmpty()) {
        return home + QStringLiteral("/Library/Caches");
    }
    QString base = environmentPath("XDG_CACHE_HOME");
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.cache");
    }
    return base + QLatin1Char('/') + executableName();
}

QString Sandbox::madeFolder(const QString &path) {
    ensureFolder(path);
    return path;
}

QString Sandbox::documentsPath() {
    const QString home = homeOverride();
    if (!home.isEmpty()) {
        return home + QStringLiteral("/Documents");
    }
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        documents = QDir::homePath() + QStringLiteral("/Documents");
    }
    return QDir::cleanPath(documents) + QStringLiteral("/Kelvora");
}

Error Sandbox::documentsFolderMissingError(const QString &path) {
    return Error(CocoaErrorDomain, FileNoSuchFileError,
                 QCoreApplication::translate(
                     "Sandbox", "The Documents folder “%1” is missing, so nothing can be put in "
                                "it. Kelvora does not make a new one in its place: put the folder "
                                "back where it was.")
                     .arg(QDir::toNativeSeparators(path)));
}

QString Sandbox::applicationSupportPath() {
    return madeFolder(dataHome() + QStringLiteral("/Application Support/") + executableName());
}

QString Sandbox::cachesPath() {
    return madeFolder(cacheHome());
}

QString Sandbox::runtimePath() {
    const QString home = homeOverride();
    if (!home.isEmpty()) {
        return madeFolder(home + QStringLiteral("/Runtime"));
    }
    const QString base = environmentPath("XDG_RUNTIME_DIR");
    if (base.isEmpty()) {
        return QString();
    }
    return madeFolder(base + QLatin1Char('/') + executableName());
}

QString Sandbox::temporaryPath() {
    const QString home = homeOverride();
    const QString path = madeFolder((home.isEmpty() ? cacheHome() : home) + QStringLiteral("/tmp"));
    // The copies of documents on their way lie here: no one else may look in or put anything
    // here, whatever the umask (a group-writable one would make it the group's too).
    struct stat status {};
    const QByteArray encoded = QFile::encodeName(path);
    if (::lstat(encoded.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
        status.st_uid == ::geteuid() && (status.st_mode & 077) != 0) {
        ::chmod(encoded.constData(), S_IRWXU);
    }
    return path;
}

QList<Sandbox::ReserveCandidate> Sandbox::reserveCandidates() {
    QList<ReserveCandidate> candidates{{dataHome(), QStringLiteral("Recovery Reserve")}};
    // Beside Documents only while it stands: its place is known only then.
    if (const QString documents = QFileInfo(documentsPath()).canonicalFilePath();
        !documents.isEmpty()) {
        candidates.append(
            {QFileInfo(documents).absolutePath(), QStringLiteral(".kelvora-recovery-reserve")});
    }
    return candidates;
}

Sandbox::ReservePlace Sandbox::recoveryReserve() {
    ReservePlace place;
    const std::optional<dev_t> documentsDisk = diskOf(documentsPath());
    if (!documentsDisk) {
        return place;
    }
    for (const ReserveCandidate &candidate : reserveCandidates()) {
        ensureFolder(candidate.parent);
        // A folder made there lies on its parent's disk.
        if (diskOf(candidate.parent) != documentsDisk) {
            continue;
        }
        const QString folder =
            PrivateFolder::findOrMake(candidate.parent, candidate.name, &place.refused);
        if (!folder.isEmpty() && diskOf(folder) == documentsDisk) {
            place.path = folder;
            return place;
        }
    }
    return place;
}

QStringList Sandbox::recoveryReserveFolders() {
    QStringList folders;
    for (const ReserveCandidate &candidate : reserveCandidates()) {
        folders += PrivateFolder::findAll(candidate.parent, candidate.name);
    }
    return folders;
}

QString Sandbox::inboxPath() {
    return dataHome() + QStringLiteral("/Inbox");
}

QString Sandbox::preferencesPath() {
    return madeFolder(dataHome() + QStringLiteral("/Preferences"));
}

QStringList Sandbox::privateFolders() {
    const QString home = homeOverride();
    QStringList folders{dataHome(), cacheHome()};
    if (!home.isEmpty()) {
        folders.append(home + QStringLiteral("/tmp"));
    }
    return folders;
}

bool Sandbox::ensureFolder(const QString &path, Error *error) {
    if (QDir(path).exists()) {
        return true;
    }
    const QString documents = QDir::cleanPath(documentsPath());
    const QString wanted = QDir::cleanPath(QDir(path).absolutePath());
    if ((wanted == documents || wanted.startsWith(documents + QLatin1Char('/'))) &&
        !QFileInfo(documents).isDir()) {
        Error::assign(error, documentsFolderMissingError(documents));
        return false;
    }
    if (QDir().mkpath(path)) {
        return true;
    }
    Error::assign(error, Error(CocoaErrorDomain, FileWriteNoPermissionError,
                               QStringLiteral("The folder “%1” could not be created.").arg(path)));
    return false;
}

} // namespace platform
