#pragma once

#include <QListView>
#include <QStringList>

namespace platform {

// A list whose rows a user presses: one row per item of its model's top level (under the root
// index). What pressing a row does is the owner's; a screen reader reads the list as a list of
// items it presses (RowListAccessible), each focused only while it is the current row of the
// list with the keyboard, and selected while it is selected. A row may offer more than the press
// (a menu, a detail screen): the subclass names those actions and carries them out.
class RowListView : public QListView {
    Q_OBJECT

public:
    explicit RowListView(QWidget *parent = nullptr);

    // The row at index becomes the current one and is pressed; here the view tells it as
    // activated.
    virtual void pressRow(const QModelIndex &index);

    // The actions a screen reader offers on the row at index besides pressing it, by name; none
    // here.
    virtual QStringList rowActionNames(const QModelIndex &index) const;
    // Carries out the action named name on the row at index (one of rowActionNames()).
    virtual void doRowAction(const QModelIndex &index, const QString &name);
    // The keys that do the same as the action named name ("Press" included).
    virtual QStringList keyBindingsForRowAction(const QString &name) const;

    // Counts the changes of the rows (a new model or root, rows come, go or move), so that what
    // stands for a row can tell that it may stand for another now.
    quint64 rowsGeneration() const { return m_rowsGeneration; }

    void setModel(QAbstractItemModel *model) override;
    void setRootIndex(const QModelIndex &index) override;

private:
    quint64 m_rowsGeneration = 0;
};

} // namespace platform
