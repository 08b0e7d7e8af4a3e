#include "platform/ui/documents/FolderRowsModel.h"

namespace platform {

FolderRowsModel::FolderRowsModel(QObject *parent)
    : QAbstractProxyModel(parent) {}

void FolderRowsModel::setSourceModel(QAbstractItemModel *source) {
    beginResetModel();
    if (QAbstractItemModel *old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(source);
    m_folder = QPersistentModelIndex();
    if (source) {
        connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                &FolderRowsModel::sourceRowsAboutToBeInserted);
        connect(source, &QAbstractItemModel::rowsInserted, this,
                &FolderRowsModel::sourceRowsInserted);
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                &FolderRowsModel::sourceRowsAboutToBeRemoved);
        connect(source, &QAbstractItemModel::rowsRemoved, this,
                &FolderRowsModel::sourceRowsRemoved);
        connect(source, &QAbstractItemModel::dataChanged, this,
                &FolderRowsModel::sourceDataChanged);
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                &FolderRowsModel::sourceLayoutAboutToBeChanged);
        connect(source, &QAbstractItemModel::layoutChanged, this,
                &FolderRowsModel::sourceLayoutChanged);
        // Moves and column changes are rare here; the rows are read afresh.
        connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
                &FolderRowsModel::beginReset);
        connect(source, &QAbstractItemModel::rowsMoved, this, &FolderRowsModel::endReset);
        connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this,
                &FolderRowsModel::beginReset);
        connect(source, &QAbstractItemModel::columnsInserted, this, &FolderRowsModel::endReset);
        connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this,
                &FolderRowsModel::beginReset);
        connect(source, &QAbstractItemModel::columnsRemoved, this, &FolderRowsModel::endReset);
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                &FolderRowsModel::beginReset);
        connect(source, &QAbstractItemModel::modelReset, this, &FolderRowsModel::endReset);
    }
    endResetModel();
}

void FolderRowsModel::setFolder(const QModelIndex &folder) {
    beginResetModel();
    m_folder = folder;
    m_extraRows.clear();
    endResetModel();
}

QModelIndex FolderRowsModel::index(int row, int column, const QModelIndex &parent) const {
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex FolderRowsModel::parent(const QModelIndex &child) const {
    Q_UNUSED(child);
    return {};
}

int FolderRowsModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid() || !sourceModel() || !m_folder.isValid())
        return 0;
    return folderRowCount() + int(m_extraRows.size());
}

int FolderRowsModel::folderRowCount() const {
    return sourceModel() && m_folder.isValid() ? sourceModel()->rowCount(m_folder) : 0;
}

void FolderRowsModel::setExtraRows(const QList<ExtraRow> &rows) {
    if (rows == m_extraRows)
        return;
    if (!sourceModel() || !m_folder.isValid()) {
        m_extraRows = rows;
        return;
    }
    const int first = folderRowCount();
    if (!m_extraRows.isEmpty()) {
        beginRemoveRows({}, first, first + int(m_extraRows.size()) - 1);
        m_extraRows.clear();
        endRemoveRows();
    }
    if (!rows.isEmpty()) {
        beginInsertRows({}, first, first + int(rows.size()) - 1);
        m_extraRows = rows;
        endInsertRows();
    }
}

int FolderRowsModel::extraRowOf(const QModelIndex &index) const {
    if (!index.isValid() || index.model() != this)
        return -1;
    const int extra = index.row() - folderRowCount();
    return extra >= 0 && extra < m_extraRows.size() ? extra : -1;
}

QVariant FolderRowsModel::data(const QModelIndex &index, int role) const {
    const int extra = extraRowOf(index);
    if (extra < 0)
        return QAbstractProxyModel::data(index, role);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_extraRows[extra].text;
    case Qt::DecorationRole:
        return m_extraRows[extra].icon;
    default:
        return {};
    }
}

Qt::ItemFlags FolderRowsModel::flags(const QModelIndex &index) const {
    if (extraRowOf(index) >= 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return QAbstractProxyModel::flags(index);
}

int FolderRowsModel::columnCount(const QModelIndex &parent) const {
    if (parent.isValid() || !sourceModel() || !m_folder.isValid())
        return 0;
    return qMin(1, sourceModel()->columnCount(m_folder));
}

bool FolderRowsModel::hasChildren(const QModelIndex &parent) const {
    return !parent.isValid() && rowCount() > 0;
}

bool FolderRowsModel::canFetchMore(const QModelIndex &parent) const {
    return !parent.isValid() && sourceModel() && m_folder.isValid() &&
           sourceModel()->canFetchMore(m_folder);
}

void FolderRowsModel::fetchMore(const QModelIndex &parent) {
    if (canFetchMore(parent))
        sourceModel()->fetchMore(m_folder);
}

QModelIndex FolderRowsModel::mapToSource(const QModelIndex &proxyIndex) const {
    if (!proxyIndex.isValid() || !sourceModel() || !m_folder.isValid() ||
        proxyIndex.row() >= folderRowCount())
        return {};
    return sourceModel()->index(proxyIndex.row(), proxyIndex.column(), m_folder);
}

QModelIndex FolderRowsModel::mapFromSource(const QModelIndex &sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.column() != 0 || !isFolder(sourceIndex.parent()))
        return {};
    return createIndex(sourceIndex.row(), sourceIndex.column());
}

bool FolderRowsModel::isFolder(const QModelIndex &sourceParent) const {
    return m_folder.isValid() && sourceParent == m_folder;
}

bool FolderRowsModel::folderWithin(const QModelIndex &sourceParent, int first, int last) const {
    for (QModelIndex up = m_folder; up.isValid(); up = up.parent()) {
        if (up.parent() == sourceParent && up.row() >= first && up.row() <= last)
            return true;
    }
    return false;
}

void FolderRowsModel::sourceRowsAboutToBeInserted(const QModelIndex &parent, int first, int last) {
    if (!isFolder(parent))
        return;
    m_inserting = true;
    beginInsertRows({}, first, last);
}

void FolderRowsModel::sourceRowsInserted() {
    if (!m_inserting)
        return;
    m_inserting = false;
    endInsertRows();
}

void FolderRowsModel::sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last) {
    if (isFolder(parent)) {
        m_removing = true;
        beginRemoveRows({}, first, last);
    } else if (folderWithin(parent, first, last)) {
        // The folder itself goes: no rows are left to show.
        beginReset();
        m_folder = QPersistentModelIndex();
    }
}

void FolderRowsModel::sourceRowsRemoved() {
    if (m_removing) {
        m_removing = false;
        endRemoveRows();
    }
    endReset();
}

void FolderRowsModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                        const QList<int> &roles) {
    if (!isFolder(topLeft.parent()))
        return;
    // A change in another column (a size, a date) may change what the row says of itself.
    const bool firstOnly = topLeft.column() == 0 && bottomRight.column() == 0;
    Q_EMIT dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), 0),
                       firstOnly ? roles : QList<int>());
}

void FolderRowsModel::sourceLayoutAboutToBeChanged(const QList<QPersistentModelIndex> &parents) {
    if (!parents.isEmpty() && !parents.contains(m_folder))
        return;
    m_changingLayout = true;
    Q_EMIT layoutAboutToBeChanged();
    m_layoutProxyIndexes.clear();
    m_layoutSourceIndexes.clear();
    // The extra rows stay where they are: a new layout has as many rows of the folder.
    for (const QModelIndex &proxyIndex : persistentIndexList()) {
        if (extraRowOf(proxyIndex) >= 0)
            continue;
        m_layoutProxyIndexes.append(proxyIndex);
        m_layoutSourceIndexes.append(QPersistentModelIndex(mapToSource(proxyIndex)));
    }
}

void FolderRowsModel::sourceLayoutChanged() {
    if (!m_changingLayout)
        return;
    m_changingLayout = false;
    QModelIndexList now;
    for (const QPersistentModelIndex &source : std::as_const(m_layoutSourceIndexes))
        now.append(mapFromSource(source));
    changePersistentIndexList(m_layoutProxyIndexes, now);
    m_layoutProxyIndexes.clear();
    m_layoutSourceIndexes.clear();
    Q_EMIT layoutChanged();
}

void FolderRowsModel::beginReset() {
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void FolderRowsModel::endReset() {
    if (!m_resetting)
        return;
    m_resetting = false;
    endResetModel();
}

} // namespace platform
