#include "platform/ui/documents/BrowserListAccessible.h"

#include "platform/ui/AccessibleFactory.h"
#include "platform/ui/documents/BrowserListView.h"

#include <QItemSelectionModel>
#include <QWindow>

namespace platform {

BrowserListAccessible::BrowserListAccessible(BrowserListView *list)
    : QAccessibleWidget(list, QAccessible::List)
    , m_rowsGeneration(list->rowsGeneration()) {}

BrowserListAccessible::~BrowserListAccessible() {
    dropRows();
}

void BrowserListAccessible::install() {
    installAccessibleInterface<BrowserListView, BrowserListAccessible>();
}

BrowserListView *BrowserListAccessible::list() const {
    return static_cast<BrowserListView *>(widget());
}

int BrowserListAccessible::childCount() const {
    const QAbstractItemModel *model = list()->model();
    return model ? model->rowCount(list()->rootIndex()) : 0;
}

QAccessibleInterface *BrowserListAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    dropRowsIfOutdated();
    if (const QAccessible::Id id = m_rowIds.value(index))
        return QAccessible::accessibleInterface(id);
    auto *row =
        new BrowserRowAccessible(list(), list()->model()->index(index, 0, list()->rootIndex()));
    m_rowIds.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int BrowserListAccessible::indexOfChild(const QAccessibleInterface *child) const {
    dropRowsIfOutdated();
    const auto *row = dynamic_cast<const BrowserRowAccessible *>(child);
    if (!row || !row->isValid() || row->parent() != this || !m_rowIds.contains(row->row()))
        return -1;
    return row->row();
}

QAccessibleInterface *BrowserListAccessible::childAt(int x, int y) const {
    const QPoint inViewport = list()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = list()->indexAt(inViewport);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface *BrowserListAccessible::focusChild() const {
    const QModelIndex current = list()->currentIndex();
    return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}

void BrowserListAccessible::dropRowsIfOutdated() const {
    if (m_rowsGeneration == list()->rowsGeneration())
        return;
    dropRows();
    m_rowsGeneration = list()->rowsGeneration();
}

void BrowserListAccessible::dropRows() const {
    for (const QAccessible::Id id : std::as_const(m_rowIds))
        QAccessible::deleteAccessibleInterface(id);
    m_rowIds.clear();
}

BrowserRowAccessible::BrowserRowAccessible(BrowserListView *list, const QModelIndex &index)
    : m_list(list)
    , m_index(index) {}

bool BrowserRowAccessible::isValid() const {
    return m_list && m_index.isValid();
}

QWindow *BrowserRowAccessible::window() const {
    QWidget *top = m_list ? m_list->window() : nullptr;
    return top ? top->windowHandle() : nullptr;
}

QAccessibleInterface *BrowserRowAccessible::parent() const {
    return m_list ? QAccessible::queryAccessibleInterface(m_list) : nullptr;
}

QAccessibleInterface *BrowserRowAccessible::child(int index) const {
    Q_UNUSED(index);
    return nullptr;
}

int BrowserRowAccessible::indexOfChild(const QAccessibleInterface *child) const {
    Q_UNUSED(child);
    return -1;
}

QAccessibleInterface *BrowserRowAccessible::childAt(int x, int y) const {
    Q_UNUSED(x);
    Q_UNUSED(y);
    return nullptr;
}

QString BrowserRowAccessible::text(QAccessible::Text type) const {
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

void BrowserRowAccessible::setText(QAccessible::Text type, const QString &text) {
    Q_UNUSED(type);
    Q_UNUSED(text);
}

QRect BrowserRowAccessible::rect() const {
    if (!isValid())
        return {};
    const QRect row = m_list->visualRect(m_index);
    return QRect(m_list->viewport()->mapToGlobal(row.topLeft()), row.size());
}

QAccessible::State BrowserRowAccessible::state() const {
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
    if (!m_list->isVisible() ||
        !m_list->viewport()->rect().intersects(m_list->visualRect(m_index))) {
        state.invisible = true;
        state.offscreen = true;
    }
    return state;
}

void *BrowserRowAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList BrowserRowAccessible::actionNames() const {
    if (!isValid())
        return {};
    if (m_list->rowHasMenu(m_index))
        return {pressAction(), showMenuAction()};
    return {pressAction()};
}

void BrowserRowAccessible::doAction(const QString &actionName) {
    if (!isValid())
        return;
    if (actionName == pressAction())
        m_list->pressRow(m_index);
    else if (actionName == showMenuAction())
        m_list->showRowMenu(m_index);
}

QStringList BrowserRowAccessible::keyBindingsForAction(const QString &actionName) const {
    if (actionName == pressAction())
        return {QStringLiteral("Return")};
    if (actionName == showMenuAction())
        return {QStringLiteral("Shift+F10")};
    return {};
}

} // namespace platform
