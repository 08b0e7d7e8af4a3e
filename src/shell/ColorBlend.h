#pragma once

#include <QColor>

namespace shell {

// The secondary-text colours: the paper colour moved towards the ink colour by a fraction.
namespace ColorBlend {

// brightness x percent, clamped to [0, 1].
double clampedFraction(double brightness, double percent);

// The key under which a blend is cached: the clamped fraction at single precision, so that
// fractions equal at that precision share one colour.
float cacheKey(double fraction);

// base + fraction x (top - base) for red, green and blue, opaque.
QColor blend(const QColor &base, const QColor &top, double fraction);

} // namespace ColorBlend

} // namespace shell
