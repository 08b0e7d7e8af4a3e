#include "shell/views/BarLayout.h"

#include "shell/views/Geometry.h"

#include <algorithm>
#include <cmath>

namespace shell {

using geometry::integral;

double BarLayout::barHeight(double leading) {
    return std::round(float(leading * 2));
}

QRectF BarLayout::contentRect(const QRectF &bounds, const QMarginsF &padding) {
    return geometry::inset(bounds, padding);
}

QRectF BarLayout::topDivider(const QRectF &bounds, const QMarginsF &padding) {
    const QRectF r = contentRect(bounds, padding);
    return QRectF(r.x(), r.y(), r.width(), 1);
}

QRectF BarLayout::bottomDivider(const QRectF &bounds, const QMarginsF &padding) {
    const QRectF r = contentRect(bounds, padding);
    return QRectF(r.x(), bounds.y() + bounds.height() - 1, r.width(), 1);
}

BarLayout::EdgeButtons BarLayout::placeEdgeButtons(const QRectF &bounds, const QMarginsF &padding,
                                                   const std::optional<ButtonSpec> &left,
                                                   const std::optional<ButtonSpec> &right,
                                                   const EdgeOptions &options) {
    EdgeButtons out;
    QRectF r = contentRect(bounds, padding);
    if (left) {
        PlacedButton placed;
        placed.frame =
            integral(QRectF(options.leftX, r.y(),
                            left->width + padding.left() + options.leftExtraWidth, r.height()));
        placed.imageInsets = left->imageInsets;
        placed.imageInsets.setLeft(placed.imageInsets.left() + padding.left());
        out.left = placed;
        r.setLeft(r.left() + left->width);
    }
    if (right) {
        PlacedButton placed;
        const double width = right->width + padding.right();
        const double x = bounds.x() + bounds.width() - width - options.rightShift;
        placed.frame = integral(QRectF(x, r.y(), width, r.height()));
        placed.imageInsets = right->imageInsets;
        placed.imageInsets.setRight(placed.imageInsets.right() + padding.right());
        out.right = placed;
        r.setWidth(r.width() - right->width);
    }
    out.remaining = r;
    return out;
}

QRectF BarLayout::titleFrame(const QRectF &bounds, const QMarginsF &padding,
                             std::optional<double> leftWidth, std::optional<double> rightWidth,
                             bool newCloud) {
    double m = std::max(leftWidth.value_or(0), rightWidth.value_or(0));
    if (m == 0) {
        m = 32;
    }
    const double d = newCloud ? m + 40 : m;
    const QRectF r = contentRect(bounds, padding);
    return integral(QRectF(r.x() + d, r.y(), r.width() - 2 * d, r.height()));
}

QRectF BarLayout::titleRoom(const QRectF &bounds, const QMarginsF &padding,
                            const EdgeButtons &placed) {
    QRectF room = contentRect(bounds, padding);
    if (placed.left)
        room.setLeft(std::max(room.left(), placed.left->frame.right()));
    if (placed.right)
        room.setRight(std::min(room.right(), placed.right->frame.left()));
    return room;
}

QRectF BarLayout::titleFrameForWidth(const QRectF &centred, const QRectF &room,
                                     double wantedWidth) {
    if (wantedWidth <= centred.width() || room.width() <= centred.width())
        return centred;
    const double width = std::min(wantedWidth, room.width());
    const double centredLeft = centred.center().x() - width / 2;
    const double left = std::clamp(centredLeft, room.left(), room.right() - width);
    return integral(QRectF(left, centred.y(), width, centred.height()));
}

QRectF BarLayout::searchFrame(const QRectF &remaining, double height) {
    const double y = remaining.y() + std::round((remaining.height() - height) / 2);
    return QRectF(remaining.x(), y, remaining.width(), height);
}

} // namespace shell
