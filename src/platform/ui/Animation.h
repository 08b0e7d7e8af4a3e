#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace platform {

// Timed changes of views. Every animation can be switched off: process-wide with
// KELVORA_ANIMATIONS=0 (tests), or for a stretch of code with performWithoutAnimation(). A switched
// off animation applies its end state and completes at once, synchronously, delay included.
class Animation {
public:
    enum class Curve { EaseInOut, EaseIn, EaseOut, Linear };

    using Step = std::function<void(double progress)>;
    using Completion = std::function<void(bool finished)>;

    static bool animationsEnabled();
    static void setAnimationsEnabled(bool enabled);
    static void performWithoutAnimation(const std::function<void()> &changes);

    // Calls step with the eased progress from 0 to 1 over duration seconds, after delay seconds,
    // then completion(true). When context is destroyed first, completion(false) runs instead.
    static void animate(double duration, double delay, Curve curve, Step step,
                        Completion completion = {}, QObject *context = nullptr);

    // Fades view's opacity to opacity (0..1). The opacity effect is removed again when the view
    // ends fully opaque.
    static void fade(QWidget *view, double opacity, double duration, double delay = 0,
                     Curve curve = Curve::EaseInOut, Completion completion = {});

    // Shakes view sideways a few times, dying away over duration seconds, back to where it was:
    // the desktop's way of saying no (a wrong passcode). Nothing moves with animations off.
    static void shake(QWidget *view, double duration = 0.4);

    static double eased(Curve curve, double progress);
};

} // namespace platform
