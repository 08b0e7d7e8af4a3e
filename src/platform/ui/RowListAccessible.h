#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>

namespace platform {

class RowListView;

// What a screen reader sees of a list whose rows a user presses: a list, named as the view is,
// whose items are its rows (RowAccessible). The items are made when first asked for and dropped
// as soon as the rows change, so that an item never answers for a row it no longer stands for.
class RowListAccessible : public QAccessibleWidget {
public:
    explicit RowListAccessible(RowListView *list);
    ~RowListAccessible() override;

    // Makes every such list (of any subclass no other interface answers for) answer with this
    // interface; once per process is enough.
    static void install();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    RowListView *list() const;
    void dropRowsIfOutdated() const;
    void dropRows() const;

    mutable QHash<int, QAccessible::Id> m_rowIds;
    mutable quint64 m_rowsGeneration = 0;
};

// One row of such a list, as a list item: its name is the row's text, its description what the
// row's accessible description tells (a document's size, kind and date). Pressing it does what
// Return does; the list's further actions on the row (a menu, say) follow. It reads as focused
// only while it is the current row of a list that has the keyboard, as selected while it is
// selected, and as checked where the row carries a check mark.
class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowAccessible(RowListView *list, const QModelIndex &index);

    int row() const { return m_index.row(); }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QPointer<RowListView> m_list;
    QPersistentModelIndex m_index;
};

} // namespace platform
