#include "platform/ui/table/TableViewCell.h"

#include "platform/ui/table/TableView.h"
#include "platform/ui/table/TableViewCellAccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace platform {

namespace {
constexpr int SideMargin = 15;
constexpr int ImageSize = 29;
constexpr int ImageGap = 12;
constexpr int AccessoryAreaWidth = 32;
} // namespace

TableViewCell::TableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent)
    , m_reuseIdentifier(reuseIdentifier)
    , m_contentView(new QWidget(this))
    , m_textLabel(new QLabel(m_contentView))
    , m_imageView(new QLabel(m_contentView)) {
    Q_UNUSED(style);
    TableViewCellAccessible::install();
    m_imageView->setAlignment(Qt::AlignCenter);
    m_imageView->hide();
    m_textLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    m_background = palette().color(QPalette::Base);
    m_accessoryColor = palette().color(QPalette::PlaceholderText);
    m_selectionColor = palette().color(QPalette::Midlight);
}

TableViewCell::~TableViewCell() = default;

void TableViewCell::setAccessoryType(AccessoryType type) {
    const bool checkedBefore = m_accessoryType == AccessoryType::Checkmark;
    m_accessoryType = type;
    layoutSubviews();
    update();
    if (QAccessible::isActive() && checkedBefore != (type == AccessoryType::Checkmark)) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void TableViewCell::setSelectionStyle(SelectionStyle style) {
    m_selectionStyle = style;
    setFocusPolicy(style == SelectionStyle::None ? Qt::NoFocus : Qt::StrongFocus);
    update();
}

void TableViewCell::setIndentationLevel(int level) {
    m_indentationLevel = level;
    layoutSubviews();
}

void TableViewCell::setSelected(bool selected, bool animated) {
    Q_UNUSED(animated);
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void TableViewCell::setColors(const QColor &background, const QColor &text, const QColor &accessory,
                              const QColor &selection) {
    m_background = background;
    m_accessoryColor = accessory;
    m_selectionColor = selection;
    QPalette labelPalette = m_textLabel->palette();
    labelPalette.setColor(QPalette::WindowText, text);
    labelPalette.setColor(QPalette::Text, text);
    m_textLabel->setPalette(labelPalette);
    update();
}

QWidget *TableViewCell::control() const {
    if (focusPolicy() & Qt::TabFocus)
        return nullptr;
    for (QWidget *child : findChildren<QWidget *>()) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(this))
            return child;
    }
    return nullptr;
}

int TableViewCell::accessoryWidth() const {
    return m_accessoryType == AccessoryType::None ? 0 : AccessoryAreaWidth;
}

void TableViewCell::layoutSubviews() {
    const QRect content(0, 0, qMax(0, width() - accessoryWidth()), height());
    m_contentView->setGeometry(content);
    int x = SideMargin + m_indentationLevel * IndentationWidth;
    const bool hasImage = m_imageView->pixmap().isNull() == false;
    m_imageView->setVisible(hasImage);
    if (hasImage) {
        m_imageView->setGeometry(x, (content.height() - ImageSize) / 2, ImageSize, ImageSize);
        x += ImageSize + ImageGap;
    }
    const int labelWidth = qMin(m_textLabel->sizeHint().width(), qMax(0, content.width() - x));
    m_textLabel->setGeometry(x, 0, labelWidth, content.height());
}

void TableViewCell::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void TableViewCell::paintEvent(QPaintEvent *event) {
    Q_UNUSED(event);
    QPainter painter(this);
    const bool highlighted = m_selectionStyle != SelectionStyle::None && (m_selected || m_pressed);
    painter.fillRect(rect(), highlighted ? m_selectionColor : m_background);
    if (hasFocus() && m_selectionStyle != SelectionStyle::None) {
        painter.setPen(QPen(m_accessoryColor, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
    if (m_accessoryType == AccessoryType::None)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() - AccessoryAreaWidth / 2.0 - 2, height() / 2.0);
    QPen pen(m_accessoryColor, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    switch (m_accessoryType) {
    case AccessoryType::DisclosureIndicator: {
        QPainterPath chevron;
        chevron.moveTo(centre + QPointF(-3, -6));
        chevron.lineTo(centre + QPointF(3, 0));
        chevron.lineTo(centre + QPointF(-3, 6));
        painter.drawPath(chevron);
        break;
    }
    case AccessoryType::Checkmark: {
        pen.setColor(m_textLabel->palette().color(QPalette::Highlight));
        painter.setPen(pen);
        QPainterPath check;
        check.moveTo(centre + QPointF(-6, 0));
        check.lineTo(centre + QPointF(-2, 5));
        check.lineTo(centre + QPointF(7, -6));
        painter.drawPath(check);
        break;
    }
    case AccessoryType::DetailDisclosureButton:
        painter.drawEllipse(centre, 8, 8);
        painter.drawLine(centre + QPointF(0, -1), centre + QPointF(0, 4));
        painter.drawPoint(centre + QPointF(0, -4));
        break;
    case AccessoryType::None:
        break;
    }
}

void TableViewCell::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || m_selectionStyle == SelectionStyle::None) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    update();
}

void TableViewCell::mouseReleaseEvent(QMouseEvent *event) {
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
    else if (!wasPressed)
        QWidget::mouseReleaseEvent(event);
}

void TableViewCell::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        activate();
        return;
    }
    // Up and Down reach here from the row or from a control of it that does not step with them
    // (a switch, a field). Past the first or last row they scroll the table, to show its header
    // or footer.
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (arrow && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && m_tableView &&
        m_tableView->moveKeyboard(this, event->key() == Qt::Key_Up ? -1 : 1))
        return;
    QWidget::keyPressEvent(event);
}

void TableViewCell::activate() {
    if (m_tableView)
        m_tableView->cellActivated(this);
}

} // namespace platform
