#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// One custom entry of the edit menu: its title and the name of the slot it invokes on the
// focused text view that implements it.
struct MenuItem {
    QString title;
    QByteArray action;

    bool operator==(const MenuItem &other) const = default;
};

// The process-wide edit menu: the custom items that text views add to their context menu.
class MenuController {
public:
    static MenuController &shared();

    QList<MenuItem> menuItems() const { return m_items; }
    void setMenuItems(const QList<MenuItem> &items) { m_items = items; }

private:
    QList<MenuItem> m_items;
};

} // namespace platform
