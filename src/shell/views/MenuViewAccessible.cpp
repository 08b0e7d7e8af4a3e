#include "shell/views/MenuViewAccessible.h"

#include "platform/ui/AccessibleFactory.h"
#include "shell/views/MenuList.h"

#include <QWindow>

namespace shell {

MenuViewAccessible::MenuViewAccessible(MenuList *list)
    : QAccessibleWidget(list, QAccessible::PopupMenu) {}

MenuViewAccessible::~MenuViewAccessible() {
    dropItems();
}

void MenuViewAccessible::install() {
    platform::installAccessibleInterface<MenuList, MenuViewAccessible>();
}

MenuList *MenuViewAccessible::list() const {
    return static_cast<MenuList *>(widget());
}

// The rows are the menu's only children: its scroll bars are no items of the menu.
int MenuViewAccessible::childCount() const {
    return list()->count();
}

QAccessibleInterface *MenuViewAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    dropItemsIfOutdated();
    if (const QAccessible::Id id = m_itemIds.value(index))
        return QAccessible::accessibleInterface(id);
    auto *item = new MenuItemAccessible(list(), index);
    m_itemIds.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int MenuViewAccessible::indexOfChild(const QAccessibleInterface *child) const {
    dropItemsIfOutdated();
    const auto *item = dynamic_cast<const MenuItemAccessible *>(child);
    if (!item || !m_itemIds.contains(item->row()) ||
        QAccessible::accessibleInterface(m_itemIds.value(item->row())) != child)
        return -1;
    return item->row();
}

QAccessibleInterface *MenuViewAccessible::childAt(int x, int y) const {
    const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface *MenuViewAccessible::focusChild() const {
    const int current = list()->currentRow();
    return list()->hasFocus() && current >= 0 ? child(current) : nullptr;
}

void MenuViewAccessible::dropItemsIfOutdated() const {
    if (m_rowsGeneration == list()->rowsGeneration())
        return;
    dropItems();
    m_rowsGeneration = list()->rowsGeneration();
}

void MenuViewAccessible::dropItems() const {
    for (const QAccessible::Id id : std::as_const(m_itemIds))
        QAccessible::deleteAccessibleInterface(id);
    m_itemIds.clear();
}

MenuItemAccessible::MenuItemAccessible(MenuList *list, int row)
    : m_list(list)
    , m_row(row) {}

bool MenuItemAccessible::isValid() const {
    return m_list && m_row < m_list->count();
}

QWindow *MenuItemAccessible::window() const {
    QWidget *top = m_list ? m_list->window() : nullptr;
    return top ? top->windowHandle() : nullptr;
}

QAccessibleInterface *MenuItemAccessible::parent() const {
    return m_list ? QAccessible::queryAccessibleInterface(m_list) : nullptr;
}

QAccessibleInterface *MenuItemAccessible::child(int index) const {
    Q_UNUSED(index);
    return nullptr;
}

int MenuItemAccessible::indexOfChild(const QAccessibleInterface *child) const {
    Q_UNUSED(child);
    return -1;
}

QAccessibleInterface *MenuItemAccessible::childAt(int x, int y) const {
    Q_UNUSED(x);
    Q_UNUSED(y);
    return nullptr;
}

QString MenuItemAccessible::text(QAccessible::Text type) const {
    if (!isValid() || type != QAccessible::Name || m_list->isSeparator(m_row))
        return {};
    return m_list->item(m_row)->text();
}

void MenuItemAccessible::setText(QAccessible::Text type, const QString &text) {
    Q_UNUSED(type);
    Q_UNUSED(text);
}

QRect MenuItemAccessible::rect() const {
    if (!isValid())
        return {};
    const QRect place = m_list->visualItemRect(m_list->item(m_row));
    return QRect(m_list->viewport()->mapToGlobal(place.topLeft()), place.size());
}

QAccessible::Role MenuItemAccessible::role() const {
    return isValid() && m_list->isSeparator(m_row) ? QAccessible::Separator : QAccessible::MenuItem;
}

QAccessible::State MenuItemAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const QRect shown(m_list->viewport()->mapToGlobal(QPoint(0, 0)), m_list->viewport()->size());
    if (!m_list->isVisible() || !shown.intersects(rect())) {
        state.invisible = true;
        state.offscreen = true;
    }
    if (m_list->isSeparator(m_row))
        return state;
    const QListWidgetItem *item = m_list->item(m_row);
    state.disabled = !m_list->isChoosable(m_row);
    state.focusable = !state.disabled;
    state.focused = m_list->hasFocus() && m_list->currentRow() == m_row;
    state.selected = item->isSelected();
    if (item->data(Qt::CheckStateRole).isValid()) {
        state.checkable = true;
        state.checked = item->checkState() == Qt::Checked;
    }
    return state;
}

void *MenuItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface && isValid() && !m_list->isSeparator(m_row))
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList MenuItemAccessible::actionNames() const {
    if (!isValid() || !m_list->isChoosable(m_row))
        return {};
    return {pressAction()};
}

void MenuItemAccessible::doAction(const QString &actionName) {
    if (actionName == pressAction() && isValid())
        m_list->choose(m_row);
}

QStringList MenuItemAccessible::keyBindingsForAction(const QString &actionName) const {
    if (actionName == pressAction())
        return {QStringLiteral("Return")};
    return {};
}

} // namespace shell
