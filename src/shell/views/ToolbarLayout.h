#pragma once

#include "shell/views/BarLayout.h"
#include "shell/views/DeviceTraits.h"

#include <QList>
#include <QMarginsF>
#include <QRectF>

namespace shell {

// Spreads a tool bar's items over its width: flexible spaces share the width the buttons leave,
// and (except on a pad whose window fills the screen) the first and last buttons move out to
// the bar's edges the way the title bar places its buttons.
struct ToolbarLayout {
    struct Item {
        bool flexible = false;
        double width = 0; // the button's current width (ignored for the first and last item)
    };
    struct Input {
        QRectF bounds;
        QMarginsF padding;
        QList<Item> items;
        BarLayout::ButtonSpec first; // as remembered when the list was set
        BarLayout::ButtonSpec last;
        DeviceTraits traits;
    };

    // One frame per item (flexible spaces get an empty frame), and the image insets of the
    // first and last item (as remembered unless the edge step moved them).
    QList<QRectF> frames;
    QMarginsF firstInsets;
    QMarginsF lastInsets;
    double flexibleWidth = 0;

    static ToolbarLayout compute(const Input &input);
};

} // namespace shell
