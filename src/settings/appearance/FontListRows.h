#pragma once

#include <QListWidget>
#include <QStyledItemDelegate>

namespace settings {

// The rows of the font lists: a check mark column, the font's name written in that font, and on
// rows with more faces a detail button at the right.
class FontListRows : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum Role { CheckedRole = Qt::UserRole + 1, DetailRole = Qt::UserRole + 2 };
    static constexpr int RowHeight = 44;
    static constexpr int DetailWidth = 44;

    using QStyledItemDelegate::QStyledItemDelegate;

    // A row for the font stored as name: its display name, written in that font at 16 points
    // when there is one.
    static QListWidgetItem *makeRow(const QString &name, bool checked, bool detail);
    // Whether a click at x (in the list's viewport) hits the row's detail button.
    static bool isDetailHit(const QListWidget *list, const QListWidgetItem *item, int x);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace settings
