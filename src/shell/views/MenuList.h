#pragma once

#include <QListWidget>

namespace shell {

// The rows of the popup menu. A click chooses a row; from the keyboard the arrows (Home, End)
// move the current row over the rows that can be chosen, and Return, Enter or Space choose it,
// while Escape is left to the popup, which closes. The row under the pointer becomes the
// current one as well, and the current row is drawn highlighted.
class MenuList : public QListWidget {
    Q_OBJECT

public:
    // Set on each row: whether it is a separator, and whether it may be chosen.
    static constexpr int SeparatorRole = Qt::UserRole + 1;
    static constexpr int ChoosableRole = Qt::UserRole + 4;

    explicit MenuList(QWidget *parent = nullptr);

    bool isSeparator(int row) const;
    bool isChoosable(int row) const;
    // Makes row the current one without choosing it (-1: none).
    void setCurrentRowOnly(int row);
    // Moves the current row to the next row that can be chosen in direction (1 down, -1 up),
    // round from the last to the first; from no current row, to the first (or the last).
    void moveCurrent(int direction);
    // Chooses row as Return does (a screen reader's press too); a click chooses by selecting it.
    void choose(int row);
    // Counts every reload of the rows, so that what was built for the old rows can tell.
    quint64 rowsGeneration() const { return m_rowsGeneration; }
    void rowsReloaded() { ++m_rowsGeneration; }

Q_SIGNALS:
    void rowChosen(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyboardSearch(const QString &search) override;

private:
    quint64 m_rowsGeneration = 0;
};

} // namespace shell
