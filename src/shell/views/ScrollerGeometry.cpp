#include "shell/views/ScrollerGeometry.h"

#include "shell/views/Geometry.h"

#include <algorithm>
#include <cmath>

namespace shell {

double ScrollerGeometry::Content::visibleRatio() const {
    const double total = totalHeight();
    if (total <= 0) {
        return 1;
    }
    return viewHeight / total;
}

std::optional<QRectF> ScrollerGeometry::thumbFrame(const Content &c, const QRectF &bounds,
                                                   const QSizeF &imageSize, double widthFactor) {
    if (c.visibleRatio() >= 1) {
        return std::nullopt;
    }
    const double total = c.totalHeight();
    const double s = (c.offsetY + c.insetTop) / total;
    const double e = (c.offsetY + c.insetTop + c.viewHeight) / total;
    const double topLimit = bounds.top() + 2;
    const double bottomLimit = bounds.bottom() - 2;
    const double a = s * bottomLimit;
    const double b = e * bottomLimit;

    double lower = b;
    if (s < 0) {
        lower = b - 1.5 * std::abs(a);
    }
    double upper = a;
    if (e > 1) {
        upper = a + 1.5 * (lower - bottomLimit);
    }
    const double missing = minimumThumbLength - (b - a);
    if (missing > 0) {
        upper -= s * missing;
        lower += (1 - e) * missing;
    }
    const double h = imageSize.height();
    if (upper < topLimit) {
        upper = topLimit;
        lower = std::max(lower, topLimit + h);
    }
    if (lower > bottomLimit) {
        lower = bottomLimit;
        upper = std::min(upper, bottomLimit - h);
    }
    const double width = imageSize.width() * widthFactor;
    return geometry::integral(QRectF(bounds.width() - (width + 2), upper, width, lower - upper));
}

std::optional<double> ScrollerGeometry::offsetForTouch(double y, double scrollerHeight,
                                                       const Content &c) {
    const double total = c.totalHeight();
    if (total < scrollerHeight || scrollerHeight <= 0) {
        return std::nullopt;
    }
    const double f = std::clamp(y / scrollerHeight, 0.0, 1.0);
    return f * (total - c.viewHeight) - c.insetTop;
}

} // namespace shell
