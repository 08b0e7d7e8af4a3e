#include "shell/views/MenuList.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace shell {

MenuList::MenuList(QWidget *parent)
    : QListWidget(parent) {
    setMouseTracking(true);
    setTabKeyNavigation(false);
}

bool MenuList::isSeparator(int row) const {
    const QListWidgetItem *entry = item(row);
    return entry && entry->data(SeparatorRole).toBool();
}

bool MenuList::isChoosable(int row) const {
    const QListWidgetItem *entry = item(row);
    return entry && entry->data(ChoosableRole).toBool();
}

void MenuList::setCurrentRowOnly(int row) {
    if (row == currentRow())
        return;
    // Moving the current row selects nothing: only choosing a row does.
    selectionModel()->setCurrentIndex(row >= 0 ? model()->index(row, 0) : QModelIndex(),
                                      QItemSelectionModel::NoUpdate);
}

void MenuList::moveCurrent(int direction) {
    const int rows = count();
    if (rows == 0)
        return;
    int row = currentRow();
    for (int step = 0; step < rows; ++step) {
        if (row < 0)
            row = direction > 0 ? 0 : rows - 1;
        else
            row = (row + direction + rows) % rows;
        if (isChoosable(row)) {
            setCurrentRowOnly(row);
            scrollToItem(item(row));
            return;
        }
    }
}

void MenuList::choose(int row) {
    if (isChoosable(row))
        Q_EMIT rowChosen(row);
}

void MenuList::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Down:
        moveCurrent(1);
        break;
    case Qt::Key_Up:
        moveCurrent(-1);
        break;
    case Qt::Key_Home:
        setCurrentRowOnly(-1);
        moveCurrent(1);
        break;
    case Qt::Key_End:
        setCurrentRowOnly(-1);
        moveCurrent(-1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        choose(currentRow());
        break;
    default:
        // Escape and the rest are the popup's: nothing else moves or chooses a row.
        event->ignore();
        return;
    }
    event->accept();
}

void MenuList::mouseMoveEvent(QMouseEvent *event) {
    const QModelIndex under = indexAt(event->position().toPoint());
    if (under.isValid() && isChoosable(under.row()))
        setCurrentRowOnly(under.row());
    QListWidget::mouseMoveEvent(event);
}

void MenuList::keyboardSearch(const QString &search) {
    // Typing never chooses a row.
    Q_UNUSED(search);
}

} // namespace shell
