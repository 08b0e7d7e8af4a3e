#include "settings/appearance/ColorBubbleView.h"

#include <QPainter>

namespace settings {

ColorBubbleView::ColorBubbleView(QWidget *parent)
    : QWidget(parent) {
    resize(Diameter, Diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ColorBubbleView::setBackgroundColor(const QColor &color) {
    if (color == m_background)
        return;
    m_background = color;
    update();
}

void ColorBubbleView::paintEvent(QPaintEvent *event) {
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(QColor(0, 0, 0, 128), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle.adjusted(-1, -1, 1, 1));
    QColor border = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 0.8f);
    painter.setPen(QPen(border, 2));
    painter.setBrush(m_background.isValid() ? m_background : QColor(Qt::white));
    painter.drawEllipse(circle);
}

} // namespace settings
