#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace platform {

// The mark of the control that has the keyboard, for the controls the style leaves unmarked (a
// flat button, a control drawn by hand): a thin rounded ring, at full opacity however faint the
// control itself is drawn.
namespace FocusRing {

void paint(QPainter &painter, const QRectF &ring, const QColor &color, qreal radius = 4);

} // namespace FocusRing

} // namespace platform
