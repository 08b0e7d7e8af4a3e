#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>

class FolderView;

// What a screen reader sees of a folder list: a list, named as the list is ("Folder contents"),
// whose items are the drawn rows (FolderRowAccessible). The rows' interfaces are made when
// first asked for and dropped as soon as the rows change, so that an item never goes on
// answering for an entry it no longer shows.
class FolderViewAccessible : public QAccessibleWidget {
public:
    explicit FolderViewAccessible(FolderView *table);
    ~FolderViewAccessible() override;

    // Makes every folder list answer with this interface; once per process is enough.
    static void install();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    FolderView *table() const;
    void dropRowsIfOutdated() const;
    void dropRows() const;

    mutable QHash<int, QAccessible::Id> m_rowIds;
    mutable quint64 m_rowsGeneration = 0;
};
