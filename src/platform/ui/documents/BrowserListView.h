#pragma once

#include "platform/ui/RowListView.h"

#include <functional>

namespace platform {

// A list of the document browser (its places, its documents): one row per item of its model's
// top level. A row is pressed as Return, a double-click (or, where the list opens rows on a
// click, a click) presses it: the view tells it as activated. A row that has a menu opens it
// from the keyboard (the Menu key, Shift+F10) as from the mouse. A screen reader reads the list
// as a list of items that it presses and whose menus it opens.
class BrowserListView : public RowListView {
    Q_OBJECT

public:
    explicit BrowserListView(QWidget *parent = nullptr);

    // Which rows have a menu (none until set).
    void setRowHasMenu(std::function<bool(const QModelIndex &index)> hasMenu);
    bool rowHasMenu(const QModelIndex &index) const;

    // The menu of the row at index, where it has one, shown under its name.
    void showRowMenu(const QModelIndex &index);

    // A row with a menu offers to show it.
    QStringList rowActionNames(const QModelIndex &index) const override;
    void doRowAction(const QModelIndex &index, const QString &name) override;
    QStringList keyBindingsForRowAction(const QString &name) const override;

Q_SIGNALS:
    // The menu of the row at index is asked for, to show at a place on the screen.
    void rowMenuRequested(const QModelIndex &index, const QPoint &globalPosition);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    std::function<bool(const QModelIndex &index)> m_rowHasMenu;
};

} // namespace platform
