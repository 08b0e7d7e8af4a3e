#include "settings/appearance/ColorPickerIndicatorView.h"

#include <QPainter>
#include <QPainterPath>

namespace settings {

ColorPickerIndicatorView::ColorPickerIndicatorView(QWidget *parent)
    : QWidget(parent) {
    resize(IndicatorWidth, IndicatorHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ColorPickerIndicatorView::paintEvent(QPaintEvent *event) {
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal h = height();
    const qreal arrow = w * 0.5;
    QPainterPath top;
    top.moveTo(0, 0);
    top.lineTo(w, 0);
    top.lineTo(w / 2, arrow);
    top.closeSubpath();
    QPainterPath bottom;
    bottom.moveTo(0, h);
    bottom.lineTo(w, h);
    bottom.lineTo(w / 2, h - arrow);
    bottom.closeSubpath();
    painter.setPen(QPen(QColor(255, 255, 255, 220), 1));
    painter.setBrush(QColor(40, 40, 40));
    painter.drawPath(top);
    painter.drawPath(bottom);
}

} // namespace settings
