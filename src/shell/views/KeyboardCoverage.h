#pragma once

#include <QRectF>

namespace shell {

// How much of the root view a keyboard covers, and whether it is a hardware keyboard (whose
// frame mostly lies outside the view: only its accessory strip shows).
struct KeyboardCoverage {
    double coveredHeight = 0; // 0 for a hardware keyboard
    bool hardwareKeyboard = false;

    // viewFrame and keyboardFrame in the same coordinate space (the window's). allowance: the
    // frame may be up to 34 points taller than its covering part and still be a software
    // keyboard (notched phones and narrow pad windows).
    static KeyboardCoverage compute(const QRectF &viewFrame, const QRectF &keyboardFrame,
                                    bool allowance);
};

// Lets the root controller have the next two keyboard events swallowed when, with the keyboard
// up, it opens an item whose title field takes the focus (a hide and a show follow). The arming
// expires after a short while, so that events which never come cannot leave it armed to
// swallow unrelated ones later.
class KeyboardEventSkipper {
public:
    static constexpr int eventsToSkip = 2;
    static constexpr qint64 lifetimeMs = 1000;

    // Arms for two events when the keyboard is up, disarms otherwise. nowMs: a monotonic clock.
    void arm(bool keyboardUp, qint64 nowMs);
    // Whether the event arriving now is to be swallowed (and counts it).
    bool shouldSkip(qint64 nowMs);
    bool isArmed(qint64 nowMs) const;

private:
    int m_remaining = 0;
    qint64 m_armedAt = 0;
};

} // namespace shell
