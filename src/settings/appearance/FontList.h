#pragma once

#include "platform/ui/RowListView.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QStringList>

class QStandardItemModel;

namespace settings {

// A list of fonts to choose from (the font families, the faces of one family): one row per
// font, its name written in that font, a check mark on the chosen one and, on rows with more
// faces, a detail button at the right.
//
// A row is chosen as a click, Return, Enter or Space on it chooses it (the arrows only move the
// current row), and the list tells it as rowChosen; the detail button is pressed by a click on
// it or by the right arrow on its row (detailRequested). The chosen row is the one selected, so
// that a screen reader reads it as selected (and checked); it offers Press and, on rows with a
// detail button, ShowDetails.
class FontList : public platform::RowListView {
    Q_OBJECT

public:
    static constexpr int RowHeight = 44;
    static constexpr int DetailWidth = 44;

    explicit FontList(QWidget *parent = nullptr);

    // The rows: each font stored as names[i], written in that font at 16 points where there is
    // one, with a detail button where detail says so (empty: none); none chosen.
    void setFonts(const QStringList &names, const QList<bool> &detail = {});
    // Moves the check mark (and the selection) to row (-1: none); the current row stays.
    void setChosenRow(int row);
    // The row that carries the check mark (-1: none).
    int chosenRow() const;
    int count() const;
    // The row's name as it shows.
    QString shownName(int row) const;
    bool hasDetail(int row) const;
    // Makes row the current one, in sight.
    void showRow(int row);

    void pressRow(const QModelIndex &index) override;
    QStringList rowActionNames(const QModelIndex &index) const override;
    void doRowAction(const QModelIndex &index, const QString &name) override;
    QStringList keyBindingsForRowAction(const QString &name) const override;

    static QString showDetailsAction() { return QStringLiteral("ShowDetails"); }

Q_SIGNALS:
    void rowChosen(int row);
    void detailRequested(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    enum Role { CheckedRole = Qt::UserRole + 1, DetailRole = Qt::UserRole + 2 };
    // Whether a click at x (in the viewport) on the row at index hits its detail button.
    bool isDetailHit(const QModelIndex &index, int x) const;

    class Rows;
    QStandardItemModel *m_fonts;
    QPersistentModelIndex m_pressed;
};

} // namespace settings
