#pragma once

#include "shell/views/DeviceTraits.h"

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

#include <algorithm>

namespace shell {

// Frames and insets of one browser pane: bars, fades, the content's wrapper and insets, the two
// margin views and the scroller.
struct PaneLayout {
    struct Input {
        QSizeF size;
        DeviceTraits traits;
        double statusBarHeight = 0;  // S: 0 while the status bar is hidden
        bool statusBarHidden = true; // the root controller's hidden flag
        double keyboardHeight = 0;
        QMarginsF padding;
        double leading = 0;
        double barHeight = 0;     // fitting height of the title and search bars
        double toolbarHeight = 0; // fitting height of the tool bar
        bool searchShown = false; // the title bar shows exactly when the search bar does not
        bool toolbarShown = true;
        double toolbarCurrentHeight = 0; // the tool bar's frame height before this pass
        bool headerBarsScroll = true;
        bool hasContent = false;
        bool contentIsText = false;
        // How far up from the pane's bottom text is kept away (a place of the root view's).
        double keptClear = 0;
        QMarginsF currentContentInsets;
        double contentOffsetY = 0;
    };

    // What to do with a fade view in this pass.
    struct Fade {
        enum class Action { Keep, Hide, Show } action = Action::Keep;
        QRectF frame;
    };

    QRectF working;
    QMarginsF contentInsets;
    bool contentInsetsChanged = false;
    // Content resting at (or above) its top when the insets change stays at the new top.
    bool resetOffset = false;
    double contentOffsetY = 0; // the offset after this pass

    QRectF wrapper;
    QRectF leftMargin;
    QRectF rightMargin;

    bool titleShown = true;
    QRectF titleFrame;
    QMarginsF titlePadding;
    QRectF searchFrame;
    QMarginsF searchPadding;
    Fade headerFade;

    QRectF toolbarFrame;
    QMarginsF toolbarPadding;
    Fade toolbarFade;

    QRectF scrollerFrame;

    static PaneLayout compute(const Input &input);
    // The reading-time label's frame in the pane, from the title field's frame in its title view:
    // past the field's right end and below it.
    static QRectF statusLabelFrame(const QRectF &titleField) {
        return QRectF(titleField.x() + titleField.width() + 35, titleField.height(), 200, 50);
    }
    // Where the title bar rides while the header bars scroll with the content: up and away with
    // it, but never down from the top of the pane, where content pulled or typed down from its
    // rest (typewriter scrolling keeps the first lines at mid-height) would carry it.
    static double ridingTitleY(double contentOffsetY, double contentTopInset) {
        return std::min(0.0, -contentOffsetY - contentTopInset);
    }
};

} // namespace shell
