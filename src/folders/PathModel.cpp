#include "folders/PathModel.h"

#include "store/SyncedNames.h"

#include <QFile>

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
                     bool isListedAsRegularFile)
    : m_parent(parent)
    , m_name(rawName.normalized(QString::NormalizationForm_C))
    , m_rawName(rawName)
    , m_path(parent.endsWith(QLatin1Char('/')) ? parent + rawName
                                               : parent + QLatin1Char('/') + rawName)
    , m_isDirectory(isDirectory)
    , m_isListedAsRegularFile(isListedAsRegularFile) {}

std::optional<QDateTime> PathModel::modified() const {
    if (!m_statRead)
        lstat();
    return m_modified;
}

bool PathModel::lstat() const {
    m_statRead = true;
    struct stat status {};
    if (::lstat(QFile::encodeName(m_path).constData(), &status) != 0)
        return false;
    m_modified = QDateTime::fromSecsSinceEpoch(qint64(status.st_mtim.tv_sec), Qt::UTC);
    return true;
}

std::optional<QList<std::shared_ptr<PathModel>>>
PathModel::pathModelContentsOfDirectory(const QString &folder, bool prefetchAttributes,
                                        const QSet<QString> &types) {
    const QByteArray encoded = QFile::encodeName(folder);
    DIR *directory = ::opendir(encoded.constData());
    if (!directory)
        return std::nullopt;
    QList<std::shared_ptr<PathModel>> models;
    while (const dirent *entry = ::readdir(directory)) {
        const QByteArray bytes(entry->d_name);
        if (bytes == "." || bytes == "..")
            continue;
        const QString rawName = QFile::decodeName(bytes);
        const bool isDirectory = isDirectoryEntry(encoded, entry);
        // The sync's own rule, so that the list shows exactly what is synced.
        if (!SyncedNames::isSyncedName(rawName, isDirectory, types))
            continue;
        auto model =
            std::make_shared<PathModel>(folder, rawName, isDirectory, entry->d_type == DT_REG);
        if (prefetchAttributes)
            model->lstat();
        models.append(std::move(model));
    }
    ::closedir(directory);
    return models;
}
