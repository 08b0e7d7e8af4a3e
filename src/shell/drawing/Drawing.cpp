#include "shell/drawing/Drawing.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal FadeSide = 44;

QPointF rotated(const QPointF &point, qreal angle) {
    const qreal c = std::cos(angle);
    const qreal s = std::sin(angle);
    return {point.x() * c - point.y() * s, point.x() * s + point.y() * c};
}

} // namespace

void DrawFadeFunction(QPainter *painter, const QColor &color, const QRectF &rect, qreal angle) {
    if (!painter || rect.isEmpty()) {
        return;
    }
    const QTransform device = painter->deviceTransform();
    const qreal deviceScale =
        std::sqrt(std::abs(device.m11() * device.m22() - device.m12() * device.m21()));

    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->translate(rect.topLeft());
    painter->scale(rect.width() / FadeSide, rect.height() / FadeSide);

    // Snap the square to whole device pixels.
    const qreal k = (rect.width() / FadeSide + rect.height() / FadeSide) * 0.5 * deviceScale;
    const qreal side = k > 0 ? std::round(FadeSide * k) / k : FadeSide;

    // The gradient's axis runs along the angle and spans the whole square.
    qreal minX = 0, minY = 0, maxX = 0;
    bool first = true;
    for (const QPointF &corner :
         {QPointF(0, 0), QPointF(side, 0), QPointF(0, side), QPointF(side, side)}) {
        const QPointF turned = rotated(corner, angle);
        minX = first ? turned.x() : std::min(minX, turned.x());
        maxX = first ? turned.x() : std::max(maxX, turned.x());
        minY = first ? turned.y() : std::min(minY, turned.y());
        first = false;
    }
    QLinearGradient gradient(rotated({minX, minY}, -angle), rotated({maxX, minY}, -angle));
    QColor transparent = color.toRgb();
    transparent.setAlphaF(0);
    gradient.setColorAt(0.1, color);
    gradient.setColorAt(1.0, transparent);
    gradient.setSpread(QGradient::PadSpread);
    painter->fillRect(QRectF(0, 0, side, side), gradient);
    painter->restore();
}

void CGContextAddRoundedRect(QPainterPath *path, int radius, const QRectF &rect) {
    if (!path) {
        return;
    }
    const qreal r = std::max(0, radius);
    const qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const qreal d = 2 * r;
    QPainterPath outline;
    outline.moveTo(x, y + r);
    outline.arcTo(QRectF(x, y, d, d), 180, -90);
    outline.lineTo(x + w - r, y);
    outline.arcTo(QRectF(x + w - d, y, d, d), 90, -90);
    outline.lineTo(x + w, y + h - r);
    outline.arcTo(QRectF(x + w - d, y + h - d, d, d), 0, -90);
    outline.lineTo(x + r, y + h);
    outline.arcTo(QRectF(x, y + h - d, d, d), 270, -90);
    outline.lineTo(x, y + r);
    outline.closeSubpath();
    *path = outline;
}
