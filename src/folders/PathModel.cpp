#include "folders/PathModel.h"

#include "store/SyncedNames.h"

#include <QFile>

#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace {

bool isDirectoryEntry(const QByteArray &folder, const dirent *entry) {
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_UNKNOWN)
        return false;
    // Some file systems do not fill in the type; ask without following a link.
    struct stat status {};
    const QByteArray full = folder + '/' + QByteArray(entry->d_name);
    return ::lstat(full.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

PathModel::PathModel(const QString &parent, const QString &rawName, bool isDirectory,
                     bool isListedAsRegularFile, const QByteArray &encodedPath)
    : m_parent(parent)
    , m_name(rawName.normalized(QString::NormalizationForm_C))
    , m_rawName(rawName)
    , m_path(parent.endsWith(QLatin1Char('/')) ? parent + rawName
                                               : parent + QLatin1Char('/') + rawName)
    , m_encodedPath(encodedPath.isEmpty() ? QFile::encodeName(m_path) : encodedPath)
    , m_isPathText(encodedPath.isEmpty() || QFile::encodeName(m_path) == encodedPath)
    , m_isDirectory(isDirectory)
    , m_isListedAsRegularFile(isListedAsRegularFile) {}

QByteArray PathModel::joinedPath(const QByteArray &encodedFolder, const QByteArray &encodedName) {
    return encodedFolder.endsWith('/') ? encodedFolder + encodedName
                                       : encodedFolder + '/' + encodedName;
}

QByteArray PathModel::encodedName() const {
    return m_encodedPath.mid(m_encodedPath.lastIndexOf('/') + 1);
}

QString PathModel::identity() const {
    if (m_isPathText)
        return m_path;
    // A NUL stands in no path.
    return m_path + QChar(0) + QString::fromLatin1(m_encodedPath.toHex());
}

std::optional<QDateTime> PathModel::modified() const {
    if (!m_statRead)
        lstat();
    return m_modified;
}

bool PathModel::lstat() const {
    m_statRead = true;
    struct stat status {};
    if (::lstat(m_encodedPath.constData(), &status) != 0)
        return false;
    m_modified = QDateTime::fromSecsSinceEpoch(qint64(status.st_mtim.tv_sec), Qt::UTC);
    return true;
}

std::optional<QList<std::shared_ptr<PathModel>>>
PathModel::pathModelContentsOfDirectory(const QString &folder, bool prefetchAttributes,
                                        const QSet<QString> &types) {
    QList<std::shared_ptr<PathModel>> models;
    const QByteArray encodedFolder = QFile::encodeName(folder);
    const bool listed = forEachKeptEntry(folder, types, [&](const ListedEntry &entry) {
        auto model = std::make_shared<PathModel>(folder, entry.rawName, entry.isDirectory,
                                                 entry.isListedAsRegularFile,
                                                 joinedPath(encodedFolder, entry.encodedName));
        if (prefetchAttributes)
            model->lstat();
        models.append(std::move(model));
    });
    if (!listed)
        return std::nullopt;
    return models;
}

bool PathModel::forEachKeptEntry(const QString &folder, const QSet<QString> &types,
                                 const std::function<void(const ListedEntry &)> &visit,
                                 const QByteArray &encodedFolder) {
    return forEachEntry(
        folder,
        [&](const ListedEntry &entry) {
            // The sync's own rule, so that the list shows exactly what is synced.
            if (SyncedNames::isSyncedName(entry.rawName, entry.isDirectory, types))
                visit(entry);
        },
        encodedFolder);
}

bool PathModel::forEachEntry(const QString &folder,
                             const std::function<void(const ListedEntry &)> &visit,
                             const QByteArray &encodedFolder) {
    const QByteArray encoded = encodedFolder.isEmpty() ? QFile::encodeName(folder) : encodedFolder;
    DIR *directory = ::opendir(encoded.constData());
    if (!directory)
        return false;
    while (const dirent *entry = ::readdir(directory)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const QString rawName = QFile::decodeName(name);
        visit({name, rawName, isDirectoryEntry(encoded, entry), entry->d_type == DT_REG});
    }
    ::closedir(directory);
    return true;
}

QList<PathModel> PathModel::entriesWithoutTextNames(const QString &folder) {
    QList<PathModel> entries;
    const QByteArray encodedFolder = QFile::encodeName(folder);
    forEachEntry(folder, [&](const ListedEntry &entry) {
        PathModel model(folder, entry.rawName, entry.isDirectory, entry.isListedAsRegularFile,
                        joinedPath(encodedFolder, entry.encodedName));
        if (!model.isPathText())
            entries.append(std::move(model));
    });
    return entries;
}
