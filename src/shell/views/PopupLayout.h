#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace shell {

// Where a popup's content and its border panel go, next to an anchor. The panel opens whole
// inside the popup's bounds: on the other side of its anchor where the side asked for has no
// room (above rather than below), else moved inside (sideways, or up and down over the anchor);
// only a panel larger than the bounds is cut (a list then scrolls).
struct PopupLayout {
    // Where the content sits relative to the anchor.
    enum Position {
        Above = 0,
        Below = 1,
        RightAlignedAbove = 3,
        RightAlignedBelow = 4,
        LeftAlignedAbove = 6,
        LeftAlignedBelow = 7,
        Centred = 8,
        CentredOnTopEdge = 9, // its middle on the top edge: moved down, it hangs from it
        // any other value: left and top edges aligned
    };

    struct Input {
        QRectF bounds;      // the popup's own bounds
        QRectF anchor;      // in the popup's coordinates, less the keyboard where it applies
        QSizeF contentSize; // wanted by the content
        QPointF offset;
        int position = Below;
        bool statusBarShown = false;
        QSizeF borderInset{-10, -10};
    };

    QRectF content;
    QRectF border;

    static PopupLayout compute(const Input &input);
};

} // namespace shell
