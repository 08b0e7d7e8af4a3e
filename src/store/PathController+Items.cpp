#include "store/PathController.h"

#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"
#include "platform/Trash.h"
#include "shell/support/FileManagerAdditions.h"
#include "store/ShadowMetadata.h"
#include "store/SyncFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

QString composed(const QString &path) {
    return path.normalized(QString::NormalizationForm_C);
}

QString parentFolder(const QString &path) {
    return QFileInfo(QDir::cleanPath(path)).path();
}

platform::Error posixError(int code, const QString &text) {
    return platform::Error::posix(
        code, QStringLiteral("%1 (%2)").arg(text, QString::fromLocal8Bit(std::strerror(code))));
}

platform::Error outsideStoreError(const QString &path) {
    return posixError(EINVAL, QCoreApplication::translate("PathController",
                                                          "“%1” is not inside the Documents "
                                                          "folder.")
                                  .arg(path));
}

platform::Error nameTakenError(const QString &path, const QString &existingName) {
    return posixError(EEXIST, QCoreApplication::translate("PathController",
                                                          "The name “%1” is already taken by "
                                                          "“%2”.")
                                  .arg(QFileInfo(path).fileName(), existingName));
}

} // namespace

QString PathController::untitledPath(bool folder, platform::Error *error) const {
    QString parent = openFolderPath();
    if (parent.isNull()) {
        parent = m_localRoot;
    }
    QString name;
    if (folder) {
        name = QCoreApplication::translate("PathController", "Untitled Folder");
    } else {
        name = QCoreApplication::translate("PathController", "Untitled");
        const QString type = defaultTextFileType();
        if (!type.isEmpty()) {
            name += QLatin1Char('.') + type;
        }
    }
    return FileManagerAdditions::conflictPathForPath(joinPathComponent(parent, name), false, error);
}

QString PathController::createItemAtPath(const QString &path, bool folder, platform::Error *error) {
    Q_EMIT willCreateItem();
    postQueuedPathChangedNotifications();

    if (!ensureLocalRoot(error)) {
        return {};
    }
    const QString target = path.isNull() ? untitledPath(folder, error) : QDir::cleanPath(path);
    if (target.isNull()) {
        return {};
    }
    if (placementOf(target) != Placement::Item) {
        platform::Error::assign(error, outsideStoreError(target));
        return {};
    }
    const QFileInfo info(target);
    if (folder && info.isDir() && !info.isSymLink()) {
        enqueuePathChangedNotification(target, CreatedPathsKey);
        return target;
    }
    // Never replace an entry, nor make a second one that differs only in case or composition:
    // the two would share one sync key.
    const QString taken = FileManagerAdditions::pathTakingName(target);
    if (!taken.isNull()) {
        platform::Error::assign(error, nameTakenError(target, QFileInfo(taken).fileName()));
        return {};
    }
    if (!platform::Sandbox::ensureFolder(info.path(), error)) {
        return {};
    }
    if (folder) {
        if (::mkdir(QFile::encodeName(target).constData(), 0777) != 0) {
            const int code = errno;
            platform::Error::assign(
                error, posixError(code, QCoreApplication::translate(
                                            "PathController", "The folder “%1” could not be made.")
                                            .arg(info.fileName())));
            return {};
        }
    } else {
        // An empty file, never over an entry that appeared meanwhile.
        platform::Error failure;
        if (!platform::SafeFileWrite::create(target, {}, &failure)) {
            platform::Error::assign(
                error, posixError(platform::SafeFileWrite::systemErrorOf(failure),
                                  QCoreApplication::translate("PathController",
                                                              "The file “%1” could not be made.")
                                      .arg(info.fileName())));
            return {};
        }
    }
    enqueuePathChangedNotification(target, CreatedPathsKey);
    return target;
}

bool PathController::canRemoveItemAtPath(const QString &target, platform::Error *error) const {
    switch (placementOf(target)) {
    case Placement::LocalRoot:
        platform::Error::assign(
            error,
            posixError(EPERM, QCoreApplication::translate(
                                  "PathController", "The Documents folder can't be removed.")));
        return false;
    case Placement::Outside:
        platform::Error::assign(error, outsideStoreError(target));
        return false;
    case Placement::Item:
        break;
    }
    if (!SyncFiles::entryExists(target)) {
        platform::Error::assign(
            error, posixError(ENOENT, QCoreApplication::translate("PathController",
                                                                  "“%1” could not be removed.")
                                          .arg(QFileInfo(target).fileName())));
        return false;
    }
    return true;
}

void PathController::itemRemoved(const QString &target) {
    requestParentSync(target);
    enqueuePathChangedNotification(target, RemovedPathsKey);
}

bool PathController::removeItemAtPath(const QString &path, platform::Error *error) {
    const QString target = QDir::cleanPath(path);
    if (!canRemoveItemAtPath(target, error))
        return false;
    const QFileInfo info(target);
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(target).removeRecursively()
                                                           : QFile::remove(target);
    if (!removed) {
        platform::Error::assign(
            error, posixError(EACCES, QCoreApplication::translate("PathController",
                                                                  "“%1” could not be removed.")
                                          .arg(info.fileName())));
        return false;
    }
    itemRemoved(target);
    return true;
}

bool PathController::moveItemToTrash(const QString &path, platform::Error *error) {
    const QString target = QDir::cleanPath(path);
    if (!canRemoveItemAtPath(target, error))
        return false;
    if (!platform::Trash::moveToTrash(target)) {
        platform::Error::assign(
            error, posixError(EACCES, QCoreApplication::translate(
                                          "PathController", "“%1” could not be moved to the trash.")
                                          .arg(QFileInfo(target).fileName())));
        return false;
    }
    itemRemoved(target);
    return true;
}

bool PathController::removeUnchangedFile(const QString &path, const ShadowMetadata *record,
                                         ContentCheck check) {
    // Only the entry that was synced under this name: a twin that differs in case or composition
    // is someone's own file, and a symbolic link is never synced.
    if (record == nullptr || SyncFiles::isSymbolicLink(path) ||
        (!record->lastSyncName().isEmpty() &&
         composed(record->lastSyncName()) != composed(QFileInfo(path).fileName()))) {
        return false;
    }
    bool unchanged = false;
    if (isPlaceholderState(record->pathState())) {
        // A placeholder is an empty file; once something was written into it, it is the user's.
        unchanged = QFileInfo(path).size() == 0;
    } else if (record->lastSyncDate().isValid()) {
        unchanged = fileHoldsSyncedVersion(path, record, check);
    }
    if (!unchanged || !QFile::remove(path)) {
        return false;
    }
    enqueuePathChangedNotification(path, RemovedPathsKey);
    return true;
}

namespace {

enum class SyncedVersion { Held, NotHeld, ContentTells };

// What the stamp alone tells of whether the file holds its record's synced version.
SyncedVersion syncedVersionByStamp(const std::optional<SyncFiles::FileStamp> &stamp,
                                   const ShadowMetadata &record) {
    if (!stamp) {
        return SyncedVersion::NotHeld;
    }
    if (record.localStamp() == stamp) {
        return SyncedVersion::Held;
    }
    // The recorded stamp is the synced version's: a file of another size holds other bytes.
    if (record.lastSyncHash().isEmpty() ||
        (record.localStamp() && record.localStamp()->size != stamp->size)) {
        return SyncedVersion::NotHeld;
    }
    return SyncedVersion::ContentTells;
}

} // namespace

bool PathController::fileHoldsSyncedVersion(const QString &path, const ShadowMetadata *record,
                                            ContentCheck check) {
    if (record == nullptr) {
        return false;
    }
    switch (syncedVersionByStamp(SyncFiles::fileStamp(path), *record)) {
    case SyncedVersion::Held:
        return true;
    case SyncedVersion::NotHeld:
        return false;
    case SyncedVersion::ContentTells:
        break;
    }
    return check == ContentCheck::Read && SyncFiles::contentHash(path) == record->lastSyncHash();
}

QStringList PathController::filesToReadForSyncedVersion(const QString &path) const {
    QStringList files;
    addFilesToReadForSyncedVersion(QDir::cleanPath(path), &files);
    return files;
}

// Walks the entries removeUnchangedItemsAtPath() would judge.
void PathController::addFilesToReadForSyncedVersion(const QString &path, QStringList *files) const {
    if (!SyncFiles::entryExists(path) || placementOf(path) == Placement::Outside) {
        return;
    }
    const ShadowMetadata *record = ownedShadowMetadata(path);
    if (record == nullptr) {
        return;
    }
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        if (record->lastSyncID().isEmpty()) {
            return;
        }
        const QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            addFilesToReadForSyncedVersion(joinPathComponent(path, name), files);
        }
        return;
    }
    if (!info.isSymLink() && !isPlaceholderState(record->pathState()) &&
        record->lastSyncDate().isValid() &&
        syncedVersionByStamp(SyncFiles::fileStamp(path), *record) == SyncedVersion::ContentTells) {
        files->append(path);
    }
}

void PathController::recordReadSyncedVersions(const QHash<QString, SyncFiles::StampedHash> &read) {
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        ShadowMetadata *record = ownedShadowMetadata(it.key());
        // A file changed since it was read has another stamp now: its content is not known.
        if (record != nullptr && !record->isDeleted() && it->hash == record->lastSyncHash() &&
            SyncFiles::fileStamp(it.key()) == it->stamp) {
            record->setLocalStamp(it->stamp);
        }
    }
}

void PathController::removeUnchangedEntriesOfFolder(const QString &path, platform::Error *error,
                                                    ContentCheck check) {
    const QStringList names =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool ignored = false;
        removeUnchangedItemsAtPath(joinPathComponent(path, name), error, &ignored, check);
    }
}

bool PathController::removeUnchangedItemsAtPath(const QString &path, platform::Error *error,
                                                bool *removedAll, ContentCheck check) {
    const QString target = QDir::cleanPath(path);
    bool gone = false;
    if (!SyncFiles::entryExists(target)) {
        gone = true;
    } else if (placementOf(target) != Placement::Outside) {
        const ShadowMetadata *record = ownedShadowMetadata(target);
        const QFileInfo info(target);
        if (!info.isDir() || info.isSymLink()) {
            gone = removeUnchangedFile(target, record, check);
        } else if (record != nullptr && !record->lastSyncID().isEmpty()) {
            removeUnchangedEntriesOfFolder(target, error, check);
            const bool empty = QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                    QDir::NoDotAndDotDot);
            if (empty && !isLocalRoot(target) && QDir().rmdir(target)) {
                enqueuePathChangedNotification(target, RemovedPathsKey);
                gone = true;
            }
        }
    }
    if (removedAll != nullptr) {
        *removedAll = gone;
    }
    return true;
}

bool PathController::moveItemAtPath(const QString &fromPath, const QString &toPath,
                                    platform::Error *error, const RememberingWindow &window) {
    const QString from = QDir::cleanPath(fromPath);
    const QString to = QDir::cleanPath(toPath);
    // The one gate of every rename and move, whichever screen or command asks for it.
    const Placement fromPlacement = placementOf(from);
    const Placement toPlacement = placementOf(to);
    if (fromPlacement == Placement::LocalRoot || toPlacement == Placement::LocalRoot) {
        platform::Error::assign(error, documentsFolderCannotBeRenamedError());
        return false;
    }
    if (fromPlacement == Placement::Outside || toPlacement == Placement::Outside) {
        platform::Error::assign(error,
                                outsideStoreError(fromPlacement == Placement::Outside ? from : to));
        return false;
    }
    // A folder that exists on the server: moving it here would make the next sync delete the
    // whole old server folder. Folders carry an identifier, never a content hash.
    const ShadowMetadata *record = ownedShadowMetadata(from);
    if (record != nullptr && record->lastSyncIsDirectory() &&
        (!record->lastSyncID().isEmpty() || !record->lastSyncHash().isEmpty())) {
        platform::Error::assign(error, syncedFoldersCannotBeRenamedError());
        return false;
    }
    // The destination must be free, also of an entry that differs only in case or composition
    // (a rename of the item itself to another case is fine).
    const QString taken = FileManagerAdditions::pathTakingName(to, from);
    if (!taken.isNull()) {
        platform::Error::assign(error, nameTakenError(to, QFileInfo(taken).fileName()));
        return false;
    }
    if (!FileManagerAdditions::my_moveItemAtPath(from, to, error)) {
        return false;
    }
    enqueuePathChangedNotification(QVariantMap{{FromPathKey, from}, {ToPathKey, to}},
                                   MovedPathsKey);

    const QString fromParent = parentFolder(from);
    const QString toParent = parentFolder(to);
    if (syncAutomatically()) {
        enqueueFolderSyncPathOperationRequest(fromParent);
        if (composed(toParent) != composed(fromParent)) {
            enqueueFolderSyncPathOperationRequest(toParent);
        }
    }
    if (composed(openFolderPath()) == composed(from)) {
        setOpenFolderPath(to, window);
    }
    if (composed(openFilePath()) == composed(from)) {
        setOpenFilePath(to);
    }
    return true;
}
