#include "editor/keyboard/KeyboardRowLayout.h"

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

KeyboardRowLayout::Widths KeyboardRowLayout::widths(const Inputs &in) {
    const double n = double(in.keys.size());
    const bool portrait = in.orientation == Orientation::Portrait;
    const bool landscape = in.orientation == Orientation::Landscape;
    const bool padFilling = in.isPad && in.windowFillsScreen;
    Widths result;
    if (!portrait && !landscape) {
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
    const double w = result.character;
    if (!portrait && !landscape)
        result.tab = rounded(1.5 * w);
    else if (padFilling)
        result.tab = rounded(1.5 * w);
    else
        result.tab = landscape ? rounded(1.28 * w) : rounded(w);
    result.caret = rounded((in.width - w * (n - 4) - (result.tab + in.dividerWidth)) * 0.5);
    return result;
}

QList<QRect> KeyboardRowLayout::frames(const Inputs &in) {
    const Widths sizes = widths(in);
    QList<QRect> frames;
    double x = 0;
    const double top = 2;
    const double bottom = in.height;
    for (const Key key : in.keys) {
        double width = sizes.character;
        if (key == Key::Tab)
            width = sizes.tab;
        else if (key == Key::Left || key == Key::Right)
            width = sizes.caret;
        else if (key == Key::Divider)
            width = in.dividerWidth;
        const int left = int(std::floor(x));
        const int right =
            key == Key::Divider ? left + int(std::ceil(width)) : int(std::ceil(x + width));
        frames << QRect(QPoint(left, int(top)), QPoint(right - 1, int(std::ceil(bottom)) - 1));
        x += width;
    }
    return frames;
}

} // namespace editor
