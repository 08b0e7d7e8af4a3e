#include "platform/ui/table/TableViewCellAccessible.h"

#include "platform/ui/ConcealedAccessible.h"
#include "platform/ui/table/TableViewCell.h"

#include <QAbstractButton>
#include <QLabel>

namespace platform {

TableViewCellAccessible::TableViewCellAccessible(TableViewCell *cell)
    : QAccessibleWidget(cell, QAccessible::ListItem) {}

void TableViewCellAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&TableViewCellAccessible::factory);
        ConcealedAccessible::takePrecedence();
        return true;
    }();
    Q_UNUSED(installed);
}

// Subclasses of the row (rows with a control) are rows as well: the factory is asked with each
// class name of the object's class chain.
QAccessibleInterface *TableViewCellAccessible::factory(const QString &className, QObject *object) {
    auto *cell = qobject_cast<TableViewCell *>(object);
    if (cell && className == QLatin1String(cell->metaObject()->className()))
        return new TableViewCellAccessible(cell);
    return nullptr;
}

TableViewCell *TableViewCellAccessible::cell() const {
    return static_cast<TableViewCell *>(widget());
}

QString TableViewCellAccessible::text(QAccessible::Text type) const {
    if (type == QAccessible::Name && cell()->accessibleName().isEmpty())
        return cell()->textLabel()->text();
    return QAccessibleWidget::text(type);
}

bool TableViewCellAccessible::isBlank() const {
    return !cell()->isEnabled() && text(QAccessible::Name).isEmpty();
}

QAccessible::Role TableViewCellAccessible::role() const {
    return isBlank() ? QAccessible::Client : QAccessible::ListItem;
}

QAccessible::State TableViewCellAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = cell()->selectionStyle() != TableViewCell::SelectionStyle::None;
    state.selected = cell()->isSelected();
    if (cell()->accessoryType() == TableViewCell::AccessoryType::Checkmark) {
        state.checkable = true;
        state.checked = true;
    }
    return state;
}

QAbstractButton *TableViewCellAccessible::pressedButton() const {
    auto *button = qobject_cast<QAbstractButton *>(cell()->control());
    return button && button->isEnabled() ? button : nullptr;
}

QStringList TableViewCellAccessible::actionNames() const {
    if (isBlank())
        return {};
    // A row with a control is worked through it: pressing the row turns its switch, as Return
    // on the switch does; a stepper, a slider or a field has its own actions and the row none.
    if (cell()->control())
        return pressedButton() ? QStringList(pressAction()) : QStringList();
    return QStringList(pressAction()) + QAccessibleWidget::actionNames();
}

void TableViewCellAccessible::doAction(const QString &actionName) {
    if (actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    if (cell()->control()) {
        if (QAbstractButton *button = pressedButton())
            button->click();
        return;
    }
    if (TableView *table = cell()->tableView())
        table->tapRowAtIndexPath(table->indexPathForCell(cell()));
}

} // namespace platform
