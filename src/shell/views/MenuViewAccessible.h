#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace shell {

class MenuList;

// What a screen reader finds of the popup menu: a popup menu whose items are menu items named
// by their text, pressed as a click chooses them, with separators as separators. The items'
// interfaces are made when first asked for and dropped as soon as the menu is filled again.
class MenuViewAccessible : public QAccessibleWidget {
public:
    explicit MenuViewAccessible(MenuList *list);
    ~MenuViewAccessible() override;

    // Makes every popup menu answer with this interface; once per process is enough.
    static void install();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    MenuList *list() const;
    void dropItemsIfOutdated() const;
    void dropItems() const;

    mutable QHash<int, QAccessible::Id> m_itemIds;
    mutable quint64 m_rowsGeneration = 0;
};

// One row of the popup menu.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemAccessible(MenuList *list, int row);

    int row() const { return m_row; }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QPointer<MenuList> m_list;
    int m_row;
};

} // namespace shell
