#include "platform/ui/documents/BrowserListView.h"

#include <QAccessibleActionInterface>
#include <QContextMenuEvent>
#include <QKeyEvent>

namespace platform {

BrowserListView::BrowserListView(QWidget *parent)
    : RowListView(parent) {}

void BrowserListView::setRowHasMenu(std::function<bool(const QModelIndex &index)> hasMenu) {
    m_rowHasMenu = std::move(hasMenu);
}

bool BrowserListView::rowHasMenu(const QModelIndex &index) const {
    return index.isValid() && m_rowHasMenu && m_rowHasMenu(index);
}

void BrowserListView::showRowMenu(const QModelIndex &index) {
    if (!rowHasMenu(index))
        return;
    setCurrentIndex(index);
    scrollTo(index);
    const QRect row = visualRect(index);
    Q_EMIT rowMenuRequested(
        index, viewport()->mapToGlobal(QPoint(row.left() + row.height(), row.bottom())));
}

QStringList BrowserListView::rowActionNames(const QModelIndex &index) const {
    if (rowHasMenu(index))
        return {QAccessibleActionInterface::showMenuAction()};
    return {};
}

void BrowserListView::doRowAction(const QModelIndex &index, const QString &name) {
    if (name == QAccessibleActionInterface::showMenuAction())
        showRowMenu(index);
}

QStringList BrowserListView::keyBindingsForRowAction(const QString &name) const {
    if (name == QAccessibleActionInterface::showMenuAction())
        return {QStringLiteral("Shift+F10")};
    return RowListView::keyBindingsForRowAction(name);
}

void BrowserListView::keyPressEvent(QKeyEvent *event) {
    // The row's menu, as the desktop opens one from the keyboard.
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        showRowMenu(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void BrowserListView::contextMenuEvent(QContextMenuEvent *event) {
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(event->pos());
    if (!rowHasMenu(index)) {
        event->ignore();
        return;
    }
    if (event->reason() == QContextMenuEvent::Keyboard) {
        showRowMenu(index);
        return;
    }
    setCurrentIndex(index);
    Q_EMIT rowMenuRequested(index, event->globalPos());
}

} // namespace platform
