#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// Paints rect with color fading to transparent along the direction (cos angle, -sin angle): solid
// over the first tenth of the way, transparent at the far edge. Angle 0 is solid at the left edge,
// pi at the right.
void DrawFadeFunction(QPainter *painter, const QColor &color, const QRectF &rect, qreal angle);

// Replaces *path with the outline of rect with corners rounded by radius (negative counts as 0).
void CGContextAddRoundedRect(QPainterPath *path, int radius, const QRectF &rect);
