#pragma once

#include <QMarginsF>
#include <QRectF>

#include <cmath>

namespace shell::geometry {

// Rounds to a whole number, halves away from zero.
inline double roundHalfAway(double value) {
    return std::round(value);
}

// The smallest rectangle with whole-number origin and size that contains rect.
inline QRectF integral(const QRectF &rect) {
    const double left = std::floor(rect.left());
    const double top = std::floor(rect.top());
    const double right = std::ceil(rect.right());
    const double bottom = std::ceil(rect.bottom());
    return QRectF(left, top, right - left, bottom - top);
}

// Insets in the order (top, left, bottom, right), as the layout rules give them.
inline QMarginsF insets(double top, double left, double bottom, double right) {
    return QMarginsF(left, top, right, bottom);
}

inline QRectF inset(const QRectF &rect, const QMarginsF &margins) {
    return QRectF(rect.x() + margins.left(), rect.y() + margins.top(),
                  rect.width() - margins.left() - margins.right(),
                  rect.height() - margins.top() - margins.bottom());
}

} // namespace shell::geometry
