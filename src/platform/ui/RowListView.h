#pragma once

#include <QElapsedTimer>
#include <QListView>
#include <QStringList>

namespace platform {

// A list whose rows a user presses: one row per item of its model's top level (under the root
// index). What pressing a row does is the owner's; a screen reader reads the list as a list of
// items it presses (RowListAccessible), each focused only while it is the current row of the
// list with the keyboard, and selected while it is selected. A row may offer more than the press
// (a menu, a detail screen): the subclass names those actions and carries them out.
//
// Keys typed in quick succession name a row: the next one whose text begins with them becomes
// current (one key typed again and again steps through the rows it begins). What was typed is
// let go after a pause, and at once when the list is given other rows to show (a new model or
// root, or its model reset, as the document browser's is for each folder it opens).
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
    // Also where a reset of the model comes.
    void setRootIndex(const QModelIndex &index) override;

    void keyboardSearch(const QString &search) override;

private:
    // The list shows other rows: the next key typed begins a name anew.
    void beginTypingAnew();

    quint64 m_rowsGeneration = 0;
    // The name being typed, and since when (the view's own keeps it out of reach).
    QString m_typed;
    QElapsedTimer m_typedAt;
};

} // namespace platform
