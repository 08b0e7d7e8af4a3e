#include "platform/ui/controls/FocusRing.h"

#include <QPainter>

namespace platform::FocusRing {

void paint(QPainter &painter, const QRectF &ring, const QColor &color, qreal radius) {
    painter.save();
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, radius, radius);
    painter.restore();
}

} // namespace platform::FocusRing
