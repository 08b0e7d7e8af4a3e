#pragma once

#include "shell/views/DeviceTraits.h"

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

namespace shell {

// Frames of the root view: the two panes with their paddings, the divider and the three corner
// buttons (focus mode, live word count, hide keyboard). The live word count has a place of its
// own: the text of the pane it stands in stops above it.
struct RootViewLayout {
    struct Input {
        QRectF bounds;
        DeviceTraits traits;
        bool newCloud = false;  // an outside document is shown
        bool focusMode = false; // the stored document focus mode
        double leading = 0;     // unrounded
        double spaceMargin = 0; // the margin multiple, read at single precision
        QSizeF screenSize;      // the screen's size in the view's coordinates
        double keyboardHeight = 0;
        bool hasFocusButton = false;
        bool hasWordCountButton = false;
        // The live word count is on: its place is kept clear of text, shown or not.
        bool liveWordCount = false;
        bool hasHideKeyboardButton = true;
        double hideKeyboardButtonWidth = 0; // its width from the previous pass
    };

    bool split = false;
    QRectF primary;
    QRectF secondary;
    QRectF divider;
    QMarginsF primaryPadding;
    QMarginsF secondaryPadding;
    // Without the split the secondary pane is not shown at all (and keeps its last layout).
    bool secondaryVisible = false;
    QRectF focusButton;
    QRectF wordCountButton;
    QRectF hideKeyboardButton;
    // How far up from each pane's bottom its text is kept away, for the live word count's place.
    double primaryKeptClear = 0;
    double secondaryKeptClear = 0;

    static RootViewLayout compute(const Input &input);
    // Lifts each corner button that would stand over accessory (an input accessory docked at the
    // foot of the text, the keyboard row, in the view's coordinates) to stand on it, as the
    // buttons stand on an on-screen keyboard: nothing stands over a key.
    void standClearOf(const QRectF &accessory);
    // The split applies on a pad whose window fills the screen, and on a narrow pad window while
    // an outside document is shown; a phone never splits.
    static bool showsSplit(const DeviceTraits &traits, bool newCloud);
};

} // namespace shell
