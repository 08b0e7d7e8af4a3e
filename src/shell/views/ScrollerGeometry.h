#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace shell {

// The scroller's thumb and the offset a touch on the scroller asks for.
struct ScrollerGeometry {
    struct Content {
        double offsetY = 0;
        double insetTop = 0;
        double insetBottom = 0;
        double contentHeight = 0;
        double viewHeight = 0; // the scroll view's bounds height

        double totalHeight() const { return insetTop + contentHeight + insetBottom; }
        // Below 1 when the content is taller than the view.
        double visibleRatio() const;
    };

    // The thumb's frame in the scroller, or nothing when the whole content is visible.
    // imageSize is the thumb image's size, widthFactor 2.3 on a pad whose window fills the
    // screen and 1.7 elsewhere.
    static std::optional<QRectF> thumbFrame(const Content &content, const QRectF &scrollerBounds,
                                            const QSizeF &imageSize, double widthFactor);

    // The content offset for a touch at y in a scroller of the given height, or nothing when
    // the content is shorter than the scroller. frameHeight is the scroll view's height.
    static std::optional<double> offsetForTouch(double y, double scrollerHeight,
                                                const Content &content);

    static constexpr double minimumThumbLength = 25;
};

} // namespace shell
