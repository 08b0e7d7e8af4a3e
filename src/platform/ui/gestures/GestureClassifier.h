#pragma once

#include <QPointF>

namespace platform {

// Decides what a finished press (mouse button or touch) was: a tap stays close to where it began
// and ends quickly; a horizontal swipe travels far enough, mostly sideways, and quickly enough.
// Anything else (a slow press, a drag, a vertical scroll) is neither.
class GestureClassifier {
public:
    enum class Kind { None, Tap, SwipeLeft, SwipeRight };

    struct Limits {
        double tapSlop = 10;        // points the press may wander and still be a tap
        qint64 tapMaxMs = 400;      // longest press that is a tap
        double swipeMinDx = 50;     // shortest horizontal travel of a swipe
        double swipeMaxSlope = 0.6; // |dy| may be at most this share of |dx|
        qint64 swipeMaxMs = 700;    // slowest swipe
    };

    // start and end: where the press began and ended; maxTravel: the largest distance from
    // start seen during the press; elapsedMs: its duration.
    static Kind classify(const QPointF &start, const QPointF &end, double maxTravel,
                         qint64 elapsedMs, const Limits &limits);
    static Kind classify(const QPointF &start, const QPointF &end, double maxTravel,
                         qint64 elapsedMs) {
        return classify(start, end, maxTravel, elapsedMs, Limits());
    }
};

} // namespace platform
