#include "platform/ui/RowListAccessible.h"

#include "platform/ui/AccessibleFactory.h"
#include "platform/ui/RowListView.h"

#include <QItemSelectionModel>
#include <QWindow>

namespace platform {

RowListAccessible::RowListAccessible(RowListView *list)
    : QAccessibleWidget(list, QAccessible::List)
    , m_rowsGeneration(list->rowsGeneration()) {}

RowListAccessible::~RowListAccessible() {
    dropRows();
}

void RowListAccessible::install() {
    installAccessibleInterface<RowListView, RowListAccessible>();
}

RowListView *RowListAccessible::list() const {
    return static_cast<RowListView *>(widget());
}

int RowListAccessible::childCount() const {
    const QAbstractItemModel *model = list()->model();
    return model ? model->rowCount(list()->rootIndex()) : 0;
}

QAccessibleInterface *RowListAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    dropRowsIfOutdated();
    if (const QAccessible::Id id = m_rowIds.value(index))
        return QAccessible::accessibleInterface(id);
    auto *row = new RowAccessible(list(), list()->model()->index(index, 0, list()->rootIndex()));
    m_rowIds.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int RowListAccessible::indexOfChild(const QAccessibleInterface *child) const {
    dropRowsIfOutdated();
    const auto *row = dynamic_cast<const RowAccessible *>(child);
    if (!row || !row->isValid() || row->parent() != this || !m_rowIds.contains(row->row()))
        return -1;
    return row->row();
}

QAccessibleInterface *RowListAccessible::childAt(int x, int y) const {
    const QPoint inViewport = list()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = list()->indexAt(inViewport);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface *RowListAccessible::focusChild() const {
    const QModelIndex current = list()->currentIndex();
    return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}

void RowListAccessible::dropRowsIfOutdated() const {
    if (m_rowsGeneration == list()->rowsGeneration())
        return;
    dropRows();
    m_rowsGeneration = list()->rowsGeneration();
}

void RowListAccessible::dropRows() const {
    for (const QAccessible::Id id : std::as_const(m_rowIds))
        QAccessible::deleteAccessibleInterface(id);
    m_rowIds.clear();
}

RowAccessible::RowAccessible(RowListView *list, const QModelIndex &index)
    : m_list(list)
    , m_index(index) {}

bool RowAccessible::isValid() const {
    return m_list && m_index.isValid();
}

QWindow *RowAccessible::window() const {
    QWidget *top = m_list ? m_list->window() : nullptr;
    return top ? top->windowHandle() : nullptr;
}

QAccessibleInterface *RowAccessible::parent() const {
    return m_list ? QAccessible::queryAccessibleInterface(m_list) : nullptr;
}

QAccessibleInterface *RowAccessible::child(int index) const {
    Q_UNUSED(index);
    return nullptr;
}

int RowAccessible::indexOfChild(const QAccessibleInterface *child) const {
    Q_UNUSED(child);
    return -1;
}

QAccessibleInterface *RowAccessible::childAt(int x, int y) const {
    Q_UNUSED(x);
    Q_UNUSED(y);
    return nullptr;
}

QString RowAccessible::text(QAccessible::Text type) const {
    if (!isValid())
        return {};
    switch (type) {
    case QAccessible::Name:
        return m_index.data(Qt::DisplayRole).toString();
    case QAccessible::Description:
        return m_index.data(Qt::AccessibleDescriptionRole).toString();
    default:
        return {};
    }
}

void RowAccessible::setText(QAccessible::Text type, const QString &text) {
    Q_UNUSED(type);
    Q_UNUSED(text);
}

QRect RowAccessible::rect() const {
    if (!isValid())
        return {};
    const QRect row = m_list->visualRect(m_index);
    return QRect(m_list->viewport()->mapToGlobal(row.topLeft()), row.size());
}

QAccessible::State RowAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.focusable = true;
    const QItemSelectionModel *selection = m_list->selectionModel();
    state.selected = selection && selection->isSelected(m_index);
    state.focused = m_list->hasFocus() && m_list->currentIndex() == m_index;
    if (const QVariant check = m_index.data(Qt::CheckStateRole); check.isValid()) {
        state.checkable = true;
        state.checked = check.toInt() == Qt::Checked;
    }
    if (!m_list->isVisible() ||
        !m_list->viewport()->rect().intersects(m_list->visualRect(m_index))) {
        state.invisible = true;
        state.offscreen = true;
    }
    return state;
}

void *RowAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList RowAccessible::actionNames() const {
    if (!isValid())
        return {};
    return QStringList(pressAction()) + m_list->rowActionNames(m_index);
}

void RowAccessible::doAction(const QString &actionName) {
    if (!isValid())
        return;
    if (actionName == pressAction())
        m_list->pressRow(m_index);
    else if (m_list->rowActionNames(m_index).contains(actionName))
        m_list->doRowAction(m_index, actionName);
}

QStringList RowAccessible::keyBindingsForAction(const QString &actionName) const {
    return m_list ? m_list->keyBindingsForRowAction(actionName) : QStringList();
}

} // namespace platform
