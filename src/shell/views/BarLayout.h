#pragma once

#include <QMarginsF>
#include <QRectF>

#include <optional>

namespace shell {

// Geometry shared by the title, search and tool bars: bar height, dividers, the edge buttons
// whose touch areas reach the bar's outer edges, and the hosted title and search views.
struct BarLayout {
    // Twice the leading, rounded (at single precision) to the nearest point, halves away from 0.
    static double barHeight(double leading);

    // The content rectangle: the bounds inset by the padding.
    static QRectF contentRect(const QRectF &bounds, const QMarginsF &padding);
    static QRectF topDivider(const QRectF &bounds, const QMarginsF &padding);
    static QRectF bottomDivider(const QRectF &bounds, const QMarginsF &padding);

    // A button as it was handed to the bar: its frame width and image insets.
    struct ButtonSpec {
        double width = 0;
        QMarginsF imageInsets;
    };
    struct PlacedButton {
        QRectF frame;
        QMarginsF imageInsets;
    };
    struct EdgeOptions {
        double leftX = 0;          // where the left button starts
        double leftExtraWidth = 0; // added to the left button's width (not to its slot)
        double rightShift = 0;     // the right button moves this far left of the edge
    };
    struct EdgeButtons {
        std::optional<PlacedButton> left;
        std::optional<PlacedButton> right;
        QRectF remaining; // the content rectangle less both buttons' slots
    };
    static EdgeButtons placeEdgeButtons(const QRectF &bounds, const QMarginsF &padding,
                                        const std::optional<ButtonSpec> &left,
                                        const std::optional<ButtonSpec> &right,
                                        const EdgeOptions &options);
    static EdgeButtons placeEdgeButtons(const QRectF &bounds, const QMarginsF &padding,
                                        const std::optional<ButtonSpec> &left,
                                        const std::optional<ButtonSpec> &right) {
        return placeEdgeButtons(bounds, padding, left, right, EdgeOptions());
    }

    // The title view, centred independently of the buttons: inset on both sides by the wider
    // button slot (32 without buttons), 40 more while an outside document is shown.
    static QRectF titleFrame(const QRectF &bounds, const QMarginsF &padding,
                             std::optional<double> leftWidth, std::optional<double> rightWidth,
                             bool newCloud);
    // The room a title may take: the content rectangle between the placed buttons' frames.
    static QRectF titleRoom(const QRectF &bounds, const QMarginsF &padding,
                            const EdgeButtons &placed);
    // Where a title wantedWidth wide goes: the centred frame when it fits there; else as wide as
    // it needs (at most the whole room), as near the centre as the room allows, so that it takes
    // the space of a side without a button, or the spare space of the narrower button's side,
    // before it is elided.
    static QRectF titleFrameForWidth(const QRectF &centred, const QRectF &room, double wantedWidth);
    // The search view keeps its height and is centred vertically between the buttons.
    static QRectF searchFrame(const QRectF &remaining, double height);
};

} // namespace shell
