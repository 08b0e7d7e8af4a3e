#pragma once

#include "shell/views/HUDBackgroundView.h"
#include "shell/views/MenuList.h"
#include "shell/views/MenuViewItem.h"

#include <QList>
#include <QPointer>

#include <functional>

namespace shell {

// The program's one popup menu: a list of rows in the editor's font and the current ink and
// paper colours. Callers fill it, set a target and action, anchor it and show it; the action
// runs with the menu each time an enabled row is chosen or unchosen (by a click, or by the
// arrows and Return), and reads the last of the selected items. After every close the menu is
// empty again.
class MenuView : public HUDBackgroundView, public Padded {
    Q_OBJECT

public:
    using Action = std::function<void(MenuView *)>;

    explicit MenuView(QWidget *parent = nullptr);

    // The process-wide menu (made again if its root view took it down with it).
    static MenuView *sharedInstance();

    QWidget *hudView() const override;
    MenuList *menuItemsTableView() const { return m_list; }

    void addItem(const MenuViewItem &item);
    void setItems(const QList<MenuViewItem> &items);
    void removeAllItems();
    const QList<MenuViewItem> &items() const { return m_items; }
    const QList<MenuViewItem> &selectedItems() const { return m_selectedItems; }

    QObject *target() const { return m_target; }
    // The action runs only while target lives.
    void setTarget(QObject *target) { m_target = target; }
    void setAction(Action action) { m_action = std::move(action); }

    QMarginsF padding() const override { return QMarginsF(1, 0, 1, 0); }

    double rowHeight() const { return m_rowHeight; }
    void show(ApplicationView *root) override;
    void refreshFromDefaults() override;
    void layoutNow() override;

    // Chooses the row (as a click on it does).
    void chooseRow(int row);

protected:
    void didClose() override;

private:
    void reload();
    void selectionChanged();

    MenuList *m_list;
    QList<MenuViewItem> m_items;
    QList<MenuViewItem> m_selectedItems;
    QList<int> m_selectedRows;
    QPointer<QObject> m_target;
    Action m_action;
    double m_rowHeight = 0;
    bool m_reloading = false;
};

} // namespace shell
