#include "settings/appearance/FontListRows.h"

#include "shell/drawing/FontNames.h"

#include <QApplication>
#include <QPainter>

namespace settings {

namespace {
const QString CheckMark = QString(QChar(0x2714));
}

QListWidgetItem *FontListRows::makeRow(const QString &name, bool checked, bool detail) {
    auto *item = new QListWidgetItem(FontNames::displayName(name));
    if (const std::optional<QFont> font = FontNames::fontWithName(name, 16))
        item->setFont(*font);
    item->setData(CheckedRole, checked);
    item->setData(DetailRole, detail);
    // Screen readers hear the drawn check mark; a click picks the row rather than toggling it.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    if (checked)
        item->setData(Qt::CheckStateRole, Qt::Checked);
    return item;
}

bool FontListRows::isDetailHit(const QListWidget *list, const QListWidgetItem *item, int x) {
    return item && item->data(DetailRole).toBool() && x >= list->viewport()->width() - DetailWidth;
}

QSize FontListRows::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    Q_UNUSED(index);
    return QSize(option.rect.width(), RowHeight);
}

void FontListRows::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const {
    painter->save();
    const QPalette &palette = option.palette;
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, palette.color(QPalette::Highlight));
    const QRect row = option.rect;
    const QColor text = palette.color(QPalette::Text);
    painter->setPen(text);
    QFont checkFont = QApplication::font();
    checkFont.setPixelSize(24);
    painter->setFont(checkFont);
    if (index.data(CheckedRole).toBool())
        painter->drawText(QRect(row.x() + 10, row.y() + 5, 25, row.height() - 5),
                          Qt::AlignVCenter | Qt::AlignLeft, CheckMark);
    const QVariant font = index.data(Qt::FontRole);
    painter->setFont(font.isValid() ? font.value<QFont>() : QApplication::font());
    const int nameWidth = row.width() - 70;
    painter->drawText(
        QRect(row.x() + 35, row.y() + 5, nameWidth, row.height() - 5),
        Qt::AlignVCenter | Qt::AlignLeft,
        painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, nameWidth));
    if (index.data(DetailRole).toBool()) {
        const QRect detail(row.right() - DetailWidth + 10, row.center().y() - 11, 22, 22);
        painter->setRenderHint(QPainter::Antialiasing);
        QPen pen(palette.color(QPalette::Link), 1.5);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(detail);
        QFont infoFont = QApplication::font();
        infoFont.setPixelSize(14);
        infoFont.setBold(true);
        infoFont.setItalic(true);
        painter->setFont(infoFont);
        painter->drawText(detail, Qt::AlignCenter, QStringLiteral("i"));
    }
    painter->setPen(palette.color(QPalette::Mid));
    painter->drawLine(row.left() + 35, row.bottom(), row.right(), row.bottom());
    painter->restore();
}

} // namespace settings
