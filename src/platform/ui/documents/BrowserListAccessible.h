#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>

namespace platform {

class BrowserListView;

// What a screen reader sees of a list of the document browser: a list, named as the view is,
// whose items are its rows (BrowserRowAccessible). The items are made when first asked for and
// dropped as soon as the rows change, so that an item never answers for a row it no longer
// stands for.
class BrowserListAccessible : public QAccessibleWidget {
public:
    explicit BrowserListAccessible(BrowserListView *list);
    ~BrowserListAccessible() override;

    // Makes every such list answer with this interface; once per process is enough.
    static void install();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    BrowserListView *list() const;
    void dropRowsIfOutdated() const;
    void dropRows() const;

    mutable QHash<int, QAccessible::Id> m_rowIds;
    mutable quint64 m_rowsGeneration = 0;
};

// One row of a list of the document browser, as a list item: its name is the row's text, its
// description what the row's accessible description tells (a document's size, kind and date).
// Pressing it opens it as Return does; a row with a menu opens its menu. It reads as focused
// only while it is the current row of a list that has the keyboard, and as selected while it is
// selected.
class BrowserRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    BrowserRowAccessible(BrowserListView *list, const QModelIndex &index);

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
    QPointer<BrowserListView> m_list;
    QPersistentModelIndex m_index;
};

} // namespace platform
