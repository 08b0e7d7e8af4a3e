#include "shell/views/HUDBorderView.h"

#include "shell/views/ViewSettings.h"

#include "shell/drawing/Drawing.h"

#include <QPainter>
#include <QPainterPath>

namespace shell {

HUDBorderView::HUDBorderView(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void HUDBorderView::paintShadow(QPainter *painter, const QRectF &panel) {
    // A soft shadow 10 points below the panel, fading out over 15 points, a quarter strong at
    // its core: rings of rounded rectangles, each fainter than the one inside it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const QRectF core = panel.translated(0, 10);
    constexpr int rings = 15;
    for (int i = rings; i >= 1; --i) {
        const double t = double(i) / rings;
        QPainterPath ring;
        CGContextAddRoundedRect(&ring, 10 + i, core.adjusted(-i, -i, i, i));
        painter->setBrush(QColor(0, 0, 0, int(64 * (1 - t) * (1 - t) / 3)));
        painter->drawPath(ring);
    }
    painter->restore();
}

void HUDBorderView::paintEvent(QPaintEvent *) {
    const ViewSettings &settings = ViewSettings::shared();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath fill;
    CGContextAddRoundedRect(&fill, 10, QRectF(rect()));
    // The panel is opaque paper with a faint ink wash, so the content stays readable.
    painter.fillPath(fill, settings.paper());
    painter.fillPath(fill, settings.inkByPercent(0.03));
    QPainterPath stroke;
    CGContextAddRoundedRect(&stroke, 10, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(QPen(settings.inkByPercent(0.8), 1));
    painter.drawPath(stroke);
}

} // namespace shell
