#include "folders/FolderRowAccessible.h"

#include "folders/FolderView.h"

#include <QWidget>
#include <QWindow>

FolderRowAccessible::FolderRowAccessible(FolderView *table, int row)
    : m_table(table)
    , m_row(row) {}

bool FolderRowAccessible::isValid() const {
    return m_table && m_row < m_table->numberOfRows();
}

QWindow *FolderRowAccessible::window() const {
    QWidget *top = m_table ? m_table->window() : nullptr;
    return top ? top->windowHandle() : nullptr;
}

QAccessibleInterface *FolderRowAccessible::parent() const {
    return m_table ? QAccessible::queryAccessibleInterface(m_table) : nullptr;
}

QAccessibleInterface *FolderRowAccessible::child(int index) const {
    Q_UNUSED(index);
    return nullptr;
}

int FolderRowAccessible::indexOfChild(const QAccessibleInterface *child) const {
    Q_UNUSED(child);
    return -1;
}

QAccessibleInterface *FolderRowAccessible::childAt(int x, int y) const {
    Q_UNUSED(x);
    Q_UNUSED(y);
    return nullptr;
}

QString FolderRowAccessible::text(QAccessible::Text type) const {
    if (!isValid() || type != QAccessible::Name)
        return {};
    return m_table->row(m_row).accessibilityLabel();
}

void FolderRowAccessible::setText(QAccessible::Text type, const QString &text) {
    Q_UNUSED(type);
    Q_UNUSED(text);
}

QRect FolderRowAccessible::rect() const {
    return isValid() ? m_table->globalRectForRow(m_row) : QRect();
}

QAccessible::State FolderRowAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.focusable = true;
    state.selected = m_table->selectedRow() == m_row;
    state.focused = state.selected && m_table->hasFocus();
    state.busy = m_table->row(m_row).accessory == FolderRow::Accessory::Spinner;
    if (!m_table->isRowVisible(m_row)) {
        state.invisible = true;
        state.offscreen = true;
    }
    return state;
}

void *FolderRowAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList FolderRowAccessible::actionNames() const {
    return {pressAction(), showMenuAction()};
}

void FolderRowAccessible::doAction(const QString &actionName) {
    if (!isValid())
        return;
    if (actionName == pressAction())
        m_table->tapRow(m_row);
    else if (actionName == showMenuAction())
        m_table->showDeleteConfirmation(m_row);
}

QStringList FolderRowAccessible::keyBindingsForAction(const QString &actionName) const {
    if (actionName == pressAction())
        return {QStringLiteral("Return")};
    if (actionName == showMenuAction())
        return {QStringLiteral("Delete")};
    return {};
}
