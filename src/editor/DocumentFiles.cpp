#include "editor/DocumentFiles.h"

#include "editor/RecoveryReserve.h"
#include "platform/FileModes.h"
#include "platform/PrivateFolder.h"
#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/Logger.h"
#include "shell/support/TextEncoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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
    platform::Sandbox::ensureFolder(QFileInfo(path).absolutePath());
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
    // Out of the user's sight, a folder that is not the user's alone is passed over.
    const auto writeInPrivate = [&](const QString &folder) {
        return !folder.isEmpty() && platform::PrivateFolder::ensure(folder, error) ? writeIn(folder)
                                                                                   : QString();
    };
    // A folder that has gone is not made again for the copy: it would come back in the sync.
    const QString beside = QFileInfo(originalPath).absolutePath();
    for (const QString &folder : {QFileInfo(beside).isDir() ? beside : QString(),
                                  FileManagerAdditions::documentDirectory()}) {
        if (folder.isEmpty())
            continue;
        if (const QString copyPath = writeIn(folder); !copyPath.isNull())
            return copyPath;
    }
    if (const QString copyPath = writeInPrivate(cachedRecoveredTextsFolder()); !copyPath.isNull())
        return copyPath;
    // The disk is full: the room kept for this text takes it, where it outlives a logout.
    if (share) {
        if (const QString copyPath = share->writeCopy(name, bytes, error); !copyPath.isNull())
            return copyPath;
    }
    return writeInPrivate(runtimeRecoveredTextsFolder());
}

QStringList recoveryFoldersOutsideDocuments() {
    QStringList folders{cachedRecoveredTextsFolder()};
    folders += RecoveryReserve::recoveredTextsFolders();
    if (const QString runtime = runtimeRecoveredTextsFolder(); !runtime.isEmpty())
        folders.append(runtime);
    return folders;
}

bool isRecoveryCopyName(const QString &name) {
    static const QRegularExpression copyName(
        QStringLiteral("'s conflicted copy [0-9]{4}-[0-9]{2}-[0-9]{2}\\)( [0-9]+)?(\\.[^.]*)?$"));
    return copyName.match(name).hasMatch();
}

RecoveredTexts bringRecoveredTextsIntoDocuments() {
    RecoveredTexts recovered;
    const QString documents = FileManagerAdditions::documentDirectory();
    // Documents is missing: everything stays where it is kept until it is back.
    if (documents.isNull()) {
        recovered.news = RecoveryReserve::takeNews();
        return recovered;
    }
    // A copy leaves its place only once it is whole in Documents, under a name no document there
    // has, and no more open than it was.
    const auto bringIn = [&](const QString &source, const QString &name, const QByteArray &bytes,
                             int mode) {
        platform::Error error;
        const QString target = FileManagerAdditions::conflictPathForPath(
            documents + QLatin1Char('/') + name, false, &error);
        platform::SafeFileWrite::Options copy;
        copy.copiedMode = mode;
        if (!target.isNull() && platform::SafeFileWrite::create(target, bytes, &error, copy)) {
            if (!platform::PrivateFolder::discardFile(source))
                KELVORA_LOG(
                    Logger::LevelWarn,
                    QStringLiteral("The recovered text %1 stays also where it was").arg(source));
            recovered.broughtIn.append(target);
            return;
        }
        KELVORA_LOG(Logger::LevelWarn,
                    QStringLiteral("The recovered text %1 could not be brought into %2: %3")
                        .arg(source, documents, error.description()));
        recovered.leftOutside.append(source);
    };
    for (const QString &folder : recoveryFoldersOutsideDocuments()) {
        if (!QFileInfo(folder).exists() && !QFileInfo(folder).isSymLink())
            continue;
        platform::Error refused;
        if (!platform::PrivateFolder::check(folder, &refused)) {
            KELVORA_LOG(Logger::LevelWarn, QStringLiteral("Nothing is brought in from %1: %2")
                                               .arg(folder, refused.description()));
            continue;
        }
        // Only what Kelvora wrote there: a regular file of the user's, named as a copy.
        const QStringList names = QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            const QString path = folder + QLatin1Char('/') + name;
            if (!isRecoveryCopyName(name))
                continue;
            int mode = -1;
            const std::optional<QByteArray> bytes =
                platform::PrivateFolder::readOwnFile(path, &mode);
            if (!bytes) {
                KELVORA_LOG(Logger::LevelWarn,
                            QStringLiteral("%1 is not brought in, as not a file of the user's: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
                continue;
            }
            bringIn(path, name, *bytes, mode);
        }
        QDir().rmdir(folder);
    }
    for (const RecoveryReserve::LeftWords &left : RecoveryReserve::wordsLeftInShares())
        bringIn(left.share, left.name, left.bytes, platform::FileModes::Private);
    recovered.news = RecoveryReserve::takeNews();
    return recovered;
}

} // namespace DocumentFiles
