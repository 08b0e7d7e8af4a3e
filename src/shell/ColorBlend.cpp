#include "shell/ColorBlend.h"

#include <algorithm>
#include <cmath>

namespace shell::ColorBlend {

double clampedFraction(double brightness, double percent) {
    const double fraction = brightness * percent;
    if (std::isnan(fraction))
        return 0;
    return std::clamp(fraction, 0.0, 1.0);
}

float cacheKey(double fraction) {
    return static_cast<float>(fraction);
}

QColor blend(const QColor &base, const QColor &top, double fraction) {
    const QColor from = base.toRgb();
    const QColor to = top.toRgb();
    const auto mix = [fraction](double a, double b) {
        return std::clamp(a + fraction * (b - a), 0.0, 1.0);
    };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())),
                            float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())), 1.0f);
}

} // namespace shell::ColorBlend
