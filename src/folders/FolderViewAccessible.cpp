#include "folders/FolderViewAccessible.h"

#include "folders/FolderRowAccessible.h"
#include "folders/FolderView.h"
#include "platform/ui/AccessibleFactory.h"

FolderViewAccessible::FolderViewAccessible(FolderView *table)
    : QAccessibleWidget(table, QAccessible::List) {}

FolderViewAccessible::~FolderViewAccessible() {
    dropRows();
}

void FolderViewAccessible::install() {
    platform::installAccessibleInterface<FolderView, FolderViewAccessible>();
}

FolderView *FolderViewAccessible::table() const {
    return static_cast<FolderView *>(widget());
}

// The rows are the list's only children: the spinners and the drawing surface are parts of
// the rows, not things of their own.
int FolderViewAccessible::childCount() const {
    return table()->numberOfRows();
}

QAccessibleInterface *FolderViewAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    dropRowsIfOutdated();
    if (const QAccessible::Id id = m_rowIds.value(index))
        return QAccessible::accessibleInterface(id);
    auto *row = new FolderRowAccessible(table(), index);
    m_rowIds.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int FolderViewAccessible::indexOfChild(const QAccessibleInterface *child) const {
    dropRowsIfOutdated();
    const auto *row = dynamic_cast<const FolderRowAccessible *>(child);
    if (!row || row->parent() != this || !m_rowIds.contains(row->row()))
        return -1;
    return row->row();
}

QAccessibleInterface *FolderViewAccessible::childAt(int x, int y) const {
    const int row = table()->rowAtGlobalPoint(QPoint(x, y));
    return row >= 0 ? child(row) : nullptr;
}

QAccessibleInterface *FolderViewAccessible::focusChild() const {
    const int selected = table()->selectedRow();
    return table()->hasFocus() && selected >= 0 ? child(selected) : nullptr;
}

void FolderViewAccessible::dropRowsIfOutdated() const {
    if (m_rowsGeneration == table()->rowsGeneration())
        return;
    dropRows();
    m_rowsGeneration = table()->rowsGeneration();
}

void FolderViewAccessible::dropRows() const {
    for (const QAccessible::Id id : std::as_const(m_rowIds))
        QAccessible::deleteAccessibleInterface(id);
    m_rowIds.clear();
}
