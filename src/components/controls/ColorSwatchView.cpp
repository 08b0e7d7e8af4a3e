#include "components/controls/ColorSwatchView.h"

#include <QPainter>

ColorSwatchView::ColorSwatchView(QWidget *parent)
    : QWidget(parent) {}

void ColorSwatchView::setColor(const QColor &color) {
    m_color = color;
    update();
}

void ColorSwatchView::paintEvent(QPaintEvent *event) {
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(m_color.isValid() ? QBrush(m_color) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(box, 5, 5);
}
