#include "shell/views/RootViewLayout.h"

#include "shell/views/Geometry.h"

#include <algorithm>
#include <cmath>

namespace shell {

namespace {

// How far up from the pane's bottom a place in the corner reaches, when it lies over the pane.
double keptClear(const QRectF &pane, const QRectF &place) {
    const bool over = pane.left() < place.right() && place.left() < pane.right();
    return over ? std::max(0.0, pane.bottom() - place.top()) : 0.0;
}

} // namespace

using geometry::insets;
using geometry::integral;
using geometry::roundHalfAway;

bool RootViewLayout::showsSplit(const DeviceTraits &traits, bool newCloud) {
    return traits.isPad && (traits.windowFillsScreen || newCloud);
}

RootViewLayout RootViewLayout::compute(const Input &in) {
    RootViewLayout out;
    const QRectF b = in.bounds;
    const double x = b.x();
    const double y = b.y();
    const double w = b.width();
    const double h = b.height();
    const double leading = roundHalfAway(in.leading);
    const double margin = double(float(in.spaceMargin));
    const DeviceTraits &t = in.traits;

    out.split = showsSplit(t, in.newCloud);
    if (out.split) {
        const double a = roundHalfAway(w * 0.3125);
        out.primary = QRectF(x, y, a - 1, h);
        out.divider = QRectF(x + a - 1, y, 1, h);
        out.secondary = QRectF(x + a, y, w - a, h);
        if (in.focusMode) {
            out.primary = QRectF(x - (a - 1), y, a - 1, h);
            out.divider = QRectF(x - 1, y, 1, h);
            out.secondary = b;
        }
        double p = 24;
        if (!t.landscape && !in.focusMode && in.screenSize.height() > 0) {
            p = 24 * (in.screenSize.width() / in.screenSize.height());
        }
        out.primaryPadding = insets(12, p, 6, p);
        out.secondaryPadding = insets(12, margin, 6, margin);
        out.secondaryVisible = true;
    } else {
        out.primary = b;
        if (t.isPhone()) {
            out.primaryPadding = insets(0, margin, 0, margin);
        } else {
            out.primaryPadding = insets(0, 44, 0, 44);
        }
        out.secondaryVisible = false;
    }

    const double k = in.keyboardHeight > 0 ? in.keyboardHeight : 0;
    const double maxX = b.right();
    const double maxY = b.bottom();
    double focusWidth = 0;
    if (in.hasFocusButton) {
        if (t.fullScreenPad()) {
            out.focusButton = integral(
                QRectF(maxX - 2 * leading, maxY - 2 * leading - k, 2 * leading, 2 * leading));
        }
        focusWidth = out.focusButton.width();
    }
    const double notchShift = t.notchedLandscape() ? 25 : 0;
    if (in.hasWordCountButton || in.liveWordCount) {
        double c = in.hideKeyboardButtonWidth;
        if (t.fullScreenPad() || (t.isPhone() && in.keyboardHeight == 0)) {
            c = 0;
        }
        out.wordCountButton = integral(QRectF(maxX - focusWidth - 8 * leading - c - notchShift,
                                              maxY - 2 * leading - k, 8 * leading, 2 * leading));
    }
    if (in.liveWordCount) {
        out.primaryKeptClear = keptClear(out.primary, out.wordCountButton);
        if (out.secondaryVisible)
            out.secondaryKeptClear = keptClear(out.secondary, out.wordCountButton);
    }
    if (in.hasHideKeyboardButton) {
        out.hideKeyboardButton =
            integral(QRectF(maxX - 2 * leading - notchShift, maxY - 2 * leading - in.keyboardHeight,
                            2 * leading, 2 * leading));
    }
    return out;
}

void RootViewLayout::standClearOf(const QRectF &accessory) {
    if (accessory.isEmpty())
        return;
    for (QRectF *button : {&focusButton, &wordCountButton, &hideKeyboardButton}) {
        if (button->intersects(accessory))
            button->moveBottom(std::floor(accessory.top()));
    }
}

} // namespace shell
