#pragma once

#include <QAbstractProxyModel>
#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>

namespace platform {

// The children of one folder of a tree model, as a flat list whose top level is that folder, in
// one column (the source's first).
//
// A list view can show a folder of a tree through its root index, but Qt's accessibility layer
// then reads the rows of the tree's top level instead of the folder's, so a screen reader hears
// the wrong rows; and it reads every column of a row as an item of its own, though a list shows
// only the first. A list over this model shows the folder's rows at its top level, one item each.
//
// Rows the source cannot hold (entries whose names are not text, which a file-system model
// drops) follow the folder's own as extra rows, each with its text and its icon.
class FolderRowsModel : public QAbstractProxyModel {
    Q_OBJECT

public:
    struct ExtraRow {
        QString text;
        QIcon icon;

        bool operator==(const ExtraRow &other) const { return text == other.text; }
    };

    explicit FolderRowsModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;
    // The folder (an index of the source model) whose children are the rows.
    void setFolder(const QModelIndex &folder);
    QModelIndex folder() const { return m_folder; }
    // The rows shown after the folder's own, in place of those shown until now.
    void setExtraRows(const QList<ExtraRow> &rows);
    // Which extra row index is; -1 for a row of the folder.
    int extraRowOf(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    int folderRowCount() const;
    bool isFolder(const QModelIndex &sourceParent) const;
    // The folder lies within rows first..last of sourceParent (or is one of them).
    bool folderWithin(const QModelIndex &sourceParent, int first, int last) const;
    void sourceRowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void sourceRowsInserted();
    void sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void sourceRowsRemoved();
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                           const QList<int> &roles);
    void sourceLayoutAboutToBeChanged(const QList<QPersistentModelIndex> &parents);
    void sourceLayoutChanged();
    void beginReset();
    void endReset();

    QPersistentModelIndex m_folder;
    QList<ExtraRow> m_extraRows;
    bool m_inserting = false;
    bool m_removing = false;
    bool m_resetting = false;
    bool m_changingLayout = false;
    // The source indexes of the persistent rows, kept across a layout change of the source.
    QModelIndexList m_layoutProxyIndexes;
    QList<QPersistentModelIndex> m_layoutSourceIndexes;
};

} // namespace platform
