#include "platform/ui/documents/BrowserListView.h"

#include "platform/ui/documents/BrowserListAccessible.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

namespace platform {

BrowserListView::BrowserListView(QWidget *parent)
    : QListView(parent) {
    BrowserListAccessible::install();
}

void BrowserListView::setModel(QAbstractItemModel *model) {
    if (QAbstractItemModel *old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QListView::setModel(model);
    ++m_rowsGeneration;
    if (!model)
        return;
    const auto changed = [this] { ++m_rowsGeneration; };
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
}

void BrowserListView::setRootIndex(const QModelIndex &index) {
    QListView::setRootIndex(index);
    ++m_rowsGeneration;
}

void BrowserListView::setRowHasMenu(std::function<bool(const QModelIndex &index)> hasMenu) {
    m_rowHasMenu = std::move(hasMenu);
}

bool BrowserListView::rowHasMenu(const QModelIndex &index) const {
    return index.isValid() && m_rowHasMenu && m_rowHasMenu(index);
}

void BrowserListView::pressRow(const QModelIndex &index) {
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    Q_EMIT activated(index);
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
