#include "shell/views/ToolbarLayout.h"

#include "shell/views/Geometry.h"

#include <cmath>

namespace shell {

using geometry::integral;

ToolbarLayout ToolbarLayout::compute(const Input &in) {
    ToolbarLayout out;
    out.firstInsets = in.first.imageInsets;
    out.lastInsets = in.last.imageInsets;
    const QRectF r = BarLayout::contentRect(in.bounds, in.padding);
    const qsizetype count = in.items.size();
    const auto widthOf = [&](qsizetype i) {
        if (i == 0) {
            return in.first.width;
        }
        if (i == count - 1) {
            return in.last.width;
        }
        return in.items[i].width;
    };

    double free = r.width();
    int flexibleCount = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (in.items[i].flexible) {
            ++flexibleCount;
        } else {
            free -= widthOf(i);
        }
    }
    // Without flexible spaces the row is packed from the left.
    out.flexibleWidth = flexibleCount > 0 ? std::floor(float(free / flexibleCount)) : 0;

    double x = r.x();
    for (qsizetype i = 0; i < count; ++i) {
        if (in.items[i].flexible) {
            out.frames.append(QRectF());
            x += out.flexibleWidth;
            continue;
        }
        const QRectF frame = integral(QRectF(x, 0, widthOf(i), r.height()));
        out.frames.append(frame);
        x += frame.width();
    }

    if (in.traits.fullScreenPad() || count < 2) {
        return out;
    }
    const bool sideways = in.traits.notchedLandscape();
    BarLayout::EdgeOptions options;
    options.leftX = (sideways || (in.traits.isPad && !in.traits.windowFillsScreen)) ? 15 : 0;
    options.rightShift = sideways ? 20 : 0;
    const auto edges =
        BarLayout::placeEdgeButtons(in.bounds, in.padding, in.first, in.last, options);
    out.frames[0] = edges.left->frame;
    out.firstInsets = edges.left->imageInsets;
    out.frames[count - 1] = edges.right->frame;
    out.lastInsets = edges.right->imageInsets;
    return out;
}

} // namespace shell
