#include "editor/DocumentFiles.h"

#include "editor/RecoveryReserve.h"
#include "platform/FileModes.h"
#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/Logger.h"
#include "shell/support/TextEncoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace DocumentFiles {

namespace {

const QString RecoveredTextsFolderName = QStringLiteral("Recovered Texts");

bool isReadOnlyErrno(int code) {
    return code == EACCES || code == EPERM || code == EROFS;
}

// A file the process may not write: the rename that replaces it would get round its mode (and
// fail only for an immutable file), so it is asked first, with the process's own rights.
bool refuseReadOnly(const QString &path, platform::Error *error) {
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0 ||
        !isReadOnlyErrno(errno))
        return false;
    const int code = errno;
    platform::Error::assign(
        error, platform::Error(DocumentFilesErrorDomain, ReadOnly,
                               QCoreApplication::translate("DocumentFiles",
                                                           "“%1” cannot be changed in its place.")
                                       .arg(QFileInfo(path).fileName()) +
                                   QLatin1Char(' ') + QString::fromLocal8Bit(std::strerror(code)),
                               QVariantMap{{QStringLiteral("errno"), code}}));
    return true;
}

QString cachedRecoveredTextsFolder() {
    return platform::Sandbox::cachesPath() + QLatin1Char('/') + RecoveredTextsFolderName;
}

// Null when the system names no runtime folder.
QString runtimeRecoveredTextsFolder() {
    const QString runtime = platform::Sandbox::runtimePath();
    return runtime.isEmpty() ? QString() : runtime + QLatin1Char('/') + RecoveredTextsFolderName;
}

} // namespace

bool writeInPlace(const QString &path, const QByteArray &bytes, bool *created,
                  platform::Error *error, int documentMode) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QFileInfo info(path);
    const bool existed = info.exists() || info.isSymLink();
    *created = !existed;
    if (existed && !info.isSymLink() && info.isFile() && refuseReadOnly(path, error))
        return false;
    if (existed)
        return platform::SafeFileWrite::replace(path, bytes, error);
    platform::SafeFileWrite::Options copy;
    copy.copiedMode = documentMode;
    return platform::SafeFileWrite::create(path, bytes, error, copy);
}

bool cannotBeChangedInPlace(const platform::Error &error) {
    if (error.domain() == DocumentFilesErrorDomain)
        return error.code() == ReadOnly;
    if (error.domain() != platform::SafeFileWriteErrorDomain)
        return false;
    const bool writing = error.code() == platform::SafeFileWrite::WriteFailed ||
                         error.code() == platform::SafeFileWrite::PlaceFailed;
    return writing && isReadOnlyErrno(error.userInfo().value(QStringLiteral("errno")).toInt());
}

QString writeRecoveryCopy(const QString &originalPath, const QString &text, platform::Error *error,
                          int documentMode, RecoveryReserve::Share *share) {
    if (documentMode < 0)
        documentMode = platform::FileModes::modeOf(originalPath);
    QByteArray bytes = TextEncoder::encode(text, StringAdditions::TextEncoding::UTF8, false);
    // Only a broken surrogate keeps a text out of UTF-8: a stand-in for it beats losing the rest.
    if (bytes.isNull())
        bytes = text.toUtf8();
    const QString name = QFileInfo(originalPath).fileName();
    const auto writeIn = [&](const QString &folder) {
        const QString copyPath = FileManagerAdditions::conflictPathForPath(
            folder + QLatin1Char('/') + name, true, error);
        bool created = false;
        return !copyPath.isNull() && writeInPlace(copyPath, bytes, &created, error, documentMode)
                   ? copyPath
                   : QString();
    };
    // A folder that has gone is not made again for the copy: it would come back in the sync.
    const QString beside = QFileInfo(originalPath).absolutePath();
    QStringList places{QFileInfo(beside).isDir() ? beside : QString(),
                       FileManagerAdditions::documentDirectory(), cachedRecoveredTextsFolder()};
    for (const QString &folder : std::as_const(places)) {
        if (folder.isEmpty())
            continue;
        if (const QString copyPath = writeIn(folder); !copyPath.isNull())
            return copyPath;
    }
    // The disk is full: the room kept for this text takes it, where it outlives a logout.
    if (share) {
        if (const QString copyPath = share->writeCopy(name, bytes, error); !copyPath.isNull())
            return copyPath;
    }
    if (const QString runtime = runtimeRecoveredTextsFolder(); !runtime.isEmpty())
        return writeIn(runtime);
    return QString();
}

QStringList recoveryFoldersOutsideDocuments() {
    QStringList folders;
    for (const QString &folder :
         {cachedRecoveredTextsFolder(), RecoveryReserve::recoveredTextsFolder(),
          runtimeRecoveredTextsFolder()}) {
        if (!folder.isEmpty())
            folders.append(folder);
    }
    return folders;
}

RecoveredTexts bringRecoveredTextsIntoDocuments() {
    RecoveredTexts recovered;
    const QString documents = FileManagerAdditions::documentDirectory();
    for (const QString &folder : recoveryFoldersOutsideDocuments()) {
        const QFileInfoList copies = QDir(folder).entryInfoList(
            QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo &copy : copies) {
            platform::Error error;
            const QString target = FileManagerAdditions::conflictPathForPath(
                documents + QLatin1Char('/') + copy.fileName(), false, &error);
            if (!target.isNull() &&
                platform::SafeFileWrite::createCopy(copy.filePath(), target, &error)) {
                if (!QFile::remove(copy.filePath()))
                    KELVORA_LOG(Logger::LevelWarn,
                                QStringLiteral("The recovered text %1 stays also where it was")
                                    .arg(copy.filePath()));
                recovered.broughtIn.append(target);
                continue;
            }
            KELVORA_LOG(Logger::LevelWarn,
                        QStringLiteral("The recovered text %1 could not be brought into %2: %3")
                            .arg(copy.filePath(), documents, error.description()));
            recovered.leftOutside.append(copy.filePath());
        }
        QDir().rmdir(folder);
    }
    return recovered;
}

} // namespace DocumentFiles
