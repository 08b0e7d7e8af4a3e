#include "settings/appearance/FontList.h"

#include "shell/drawing/FontNames.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <utility>

namespace settings {

namespace {
const QString CheckMark = QString(QChar(0x2714));
}

// Draws a row: the check mark's column, the name in its own font, the detail button, and a dotted
// ring round the current row while the list has the keyboard.
class FontList::Rows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        Q_UNUSED(index);
        return QSize(option.rect.width(), RowHeight);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

void FontList::Rows::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const {
    painter->save();
    const QPalette &palette = option.palette;
    const QRect row = option.rect;
    painter->setPen(palette.color(QPalette::Text));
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
        painter->setRenderHint(QPainter::Antialiasing, false);
    }
    painter->setPen(palette.color(QPalette::Mid));
    painter->drawLine(row.left() + 35, row.bottom(), row.right(), row.bottom());
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(palette.color(QPalette::PlaceholderText), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(row.adjusted(1, 1, -2, -2));
    }
    painter->restore();
}

FontList::FontList(QWidget *parent)
    : platform::RowListView(parent)
    , m_fonts(new QStandardItemModel(this)) {
    setModel(m_fonts);
    setItemDelegate(new Rows(this));
    setUniformItemSizes(true);
    // The chosen row is the selected one: neither the arrows nor a click select.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void FontList::setFonts(const QStringList &names, const QList<bool> &detail) {
    m_fonts->clear();
    for (qsizetype row = 0; row < names.size(); ++row) {
        auto *item = new QStandardItem(FontNames::displayName(names[row]));
        if (const std::optional<QFont> font = FontNames::fontWithName(names[row], 16))
            item->setFont(*font);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setData(false, CheckedRole);
        item->setData(detail.value(row, false), DetailRole);
        m_fonts->appendRow(item);
    }
}

void FontList::setChosenRow(int row) {
    for (int each = 0; each < m_fonts->rowCount(); ++each) {
        QStandardItem *item = m_fonts->item(each);
        const bool chosen = each == row;
        if (item->data(CheckedRole).toBool() == chosen)
            continue;
        item->setData(chosen, CheckedRole);
        // Read by a screen reader as the row's check mark.
        item->setData(chosen ? QVariant(Qt::Checked) : QVariant(), Qt::CheckStateRole);
    }
    const QModelIndex chosen = m_fonts->index(row, 0);
    if (chosen.isValid())
        selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clearSelection();
}

int FontList::chosenRow() const {
    for (int row = 0; row < m_fonts->rowCount(); ++row) {
        if (m_fonts->item(row)->data(CheckedRole).toBool())
            return row;
    }
    return -1;
}

int FontList::count() const {
    return m_fonts->rowCount();
}

QString FontList::shownName(int row) const {
    const QStandardItem *item = m_fonts->item(row);
    return item ? item->text() : QString();
}

bool FontList::hasDetail(int row) const {
    const QStandardItem *item = m_fonts->item(row);
    return item && item->data(DetailRole).toBool();
}

void FontList::showRow(int row) {
    const QModelIndex index = m_fonts->index(row, 0);
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void FontList::pressRow(const QModelIndex &index) {
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    Q_EMIT rowChosen(index.row());
}

QStringList FontList::rowActionNames(const QModelIndex &index) const {
    if (hasDetail(index.row()))
        return {showDetailsAction()};
    return {};
}

void FontList::doRowAction(const QModelIndex &index, const QString &name) {
    if (name != showDetailsAction() || !hasDetail(index.row()))
        return;
    setCurrentIndex(index);
    Q_EMIT detailRequested(index.row());
}

QStringList FontList::keyBindingsForRowAction(const QString &name) const {
    if (name == showDetailsAction())
        return {QStringLiteral("Right")};
    return {QStringLiteral("Return"), QStringLiteral("space")};
}

void FontList::keyPressEvent(QKeyEvent *event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const QModelIndex current = currentIndex();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (plain) {
            pressRow(current);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Right:
        if (plain && hasDetail(current.row())) {
            Q_EMIT detailRequested(current.row());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    platform::RowListView::keyPressEvent(event);
}

bool FontList::isDetailHit(const QModelIndex &index, int x) const {
    return hasDetail(index.row()) && x >= viewport()->width() - DetailWidth;
}

void FontList::mousePressEvent(QMouseEvent *event) {
    platform::RowListView::mousePressEvent(event);
    m_pressed =
        event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
}

void FontList::mouseReleaseEvent(QMouseEvent *event) {
    const QPersistentModelIndex pressed = std::exchange(m_pressed, QPersistentModelIndex());
    platform::RowListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !pressed.isValid() || indexAt(at) != pressed)
        return;
    if (isDetailHit(pressed, at.x()))
        Q_EMIT detailRequested(pressed.row());
    else
        pressRow(pressed);
}

void FontList::mouseDoubleClickEvent(QMouseEvent *event) {
    // The second click of a double-click is a click like the first, no more.
    mousePressEvent(event);
}

} // namespace settings
