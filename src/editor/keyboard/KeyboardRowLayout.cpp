#include "editor/keyboard/KeyboardRowLayout.h"

#include <algorithm>
#include <cmath>

namespace editor {

double KeyboardRowLayout::rounded(double value) {
    return double(std::round(float(value)));
}

double KeyboardRowLayout::height(bool isPad, bool windowFillsScreen, Orientation orientation) {
    if (isPad && windowFillsScreen)
        return 50;
    return orientation == Orientation::Portrait ? 40 : 38;
}

double KeyboardRowLayout::widestFitting(const Inputs &in, double tabShare) {
    const auto count = [&in](Key key) { return double(in.keys.count(key)); };
    const double shares = count(Key::Character) + tabShare + count(Key::Left) + count(Key::Right);
    const double free = in.width - count(Key::Divider) * in.dividerWidth;
    return shares > 0 ? std::max(0.0, free / shares) : free;
}

KeyboardRowLayout::Widths KeyboardRowLayout::widths(const Inputs &in) {
    const double n = double(in.keys.size());
    const bool portrait = in.orientation == Orientation::Portrait;
    const bool landscape = in.orientation == Orientation::Landscape;
    const bool known = portrait || landscape;
    const bool padFilling = in.isPad && in.windowFillsScreen;
    Widths result;
    if (!known) {
        result.character = 80;
    } else if (padFilling) {
        const bool many = in.keys.size() >= 12;
        if (in.largePad)
            result.character = portrait ? (many ? 78 : 88) : (many ? 105 : 118);
        else
            result.character = portrait ? (many ? 61 : 69) : (many ? 80 : 93);
    } else if (!in.isPad && landscape && in.windowFillsScreen) {
        result.character = in.width / (n + 0.5);
    } else {
        result.character = n > 0 ? in.width / n : in.width;
    }
    const double tabShare = !known || padFilling ? 1.5 : (landscape ? 1.28 : 1.0);
    // The widths above assume a row as wide as the screen (a desktop window's editor is
    // narrower) or, in a window beside another, leave too little for a wider tab key.
    result.character = std::min(result.character, widestFitting(in, tabShare));
    const double w = result.character;
    result.tab = rounded(tabShare * w);
    result.caret = rounded((in.width - w * (n - 4) - (result.tab + in.dividerWidth)) * 0.5);
    return result;
}

QList<QRect> KeyboardRowLayout::frames(const Inputs &in) {
    const Widths sizes = widths(in);
    QList<QRect> frames;
    double x = 0;
    const double top = 2;
    const double bottom = in.height;
    // Rounding (a tab of 49 for 48.75, carets rounded up) may carry the last key a point past
    // the row's edge, where it would be cut.
    const int rowRight = int(std::floor(in.width));
    for (const Key key : in.keys) {
        double width = sizes.character;
        if (key == Key::Tab)
            width = sizes.tab;
        else if (key == Key::Left || key == Key::Right)
            width = sizes.caret;
        else if (key == Key::Divider)
            width = in.dividerWidth;
        const int left = int(std::floor(x));
        const int right = std::min(rowRight, key == Key::Divider ? left + int(std::ceil(width))
                                                                 : int(std::ceil(x + width)));
        frames << QRect(QPoint(left, int(top)), QPoint(right - 1, int(std::ceil(bottom)) - 1));
        x += width;
    }
    return frames;
}

} // namespace editor
