#include "platform/ui/gestures/GestureClassifier.h"

#include <cmath>

namespace platform {

GestureClassifier::Kind GestureClassifier::classify(const QPointF &start, const QPointF &end,
                                                    double maxTravel, qint64 elapsedMs,
                                                    const Limits &limits) {
    if (elapsedMs < 0) {
        return Kind::None;
    }
    if (maxTravel <= limits.tapSlop && elapsedMs <= limits.tapMaxMs) {
        return Kind::Tap;
    }
    const double dx = end.x() - start.x();
    const double dy = end.y() - start.y();
    if (std::abs(dx) >= limits.swipeMinDx && std::abs(dy) <= limits.swipeMaxSlope * std::abs(dx) &&
        elapsedMs <= limits.swipeMaxMs) {
        return dx > 0 ? Kind::SwipeRight : Kind::SwipeLeft;
    }
    return Kind::None;
}

} // namespace platform
