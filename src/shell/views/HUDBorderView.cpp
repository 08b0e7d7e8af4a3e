#include "shell/views/HUDBorderView.h"

#include "shell/views/ViewSettings.h"

#include "shell/drawing/Drawing.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

namespace shell {

HUDBorderView::HUDBorderView(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 10);
    shadow->setBlurRadius(30);
    shadow->setColor(QColor(0, 0, 0, 64));
    setGraphicsEffect(shadow);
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
