#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

#include <cmath>
#include <cstdlib>

// Readings of a screenshot for tests that check what it shows: the colour most of a place has
// (the paper, a tinted row), and how many pixels of a place stand near a colour (the ink of a
// text, a rule, an icon).
namespace ScreenPixels {

inline int distance(const QColor &one, const QColor &other) {
    return std::abs(one.red() - other.red()) + std::abs(one.green() - other.green()) +
           std::abs(one.blue() - other.blue());
}

// How many pixels of area (in the image's pixels) lie within tolerance of color.
inline int pixelsNear(const QImage &image, const QRect &area, const QColor &color,
                      int tolerance = 30) {
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (distance(image.pixelColor(x, y), color) <= tolerance)
                ++count;
        }
    }
    return count;
}

// The colour most pixels of area have (invalid for an area outside the image).
inline QColor commonest(const QImage &image, const QRect &area) {
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    }
    QRgb best = 0;
    int bestCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return bestCount ? QColor::fromRgb(best) : QColor();
}

// color laid over paper, as the screen shows a colour that lets the paper through.
inline QColor over(const QColor &color, const QColor &paper) {
    const double alpha = color.alphaF();
    const auto mix = [alpha](int top, int bottom) {
        return int(std::lround(top * alpha + bottom * (1 - alpha)));
    };
    return QColor(mix(color.red(), paper.red()), mix(color.green(), paper.green()),
                  mix(color.blue(), paper.blue()));
}

} // namespace ScreenPixels
