#include "shell/views/KeyboardCoverage.h"

namespace shell {

KeyboardCoverage KeyboardCoverage::compute(const QRectF &viewFrame, const QRectF &keyboardFrame,
                                           bool allowance) {
    KeyboardCoverage out;
    const QRectF overlap = viewFrame.intersected(keyboardFrame);
    const double covered = overlap.isEmpty() ? 0 : overlap.height();
    const double threshold = keyboardFrame.height() - (allowance ? 34 : 0);
    out.hardwareKeyboard = threshold > covered;
    out.coveredHeight = out.hardwareKeyboard ? 0 : covered;
    return out;
}

void KeyboardEventSkipper::arm(bool keyboardUp, qint64 nowMs) {
    m_remaining = keyboardUp ? eventsToSkip : 0;
    m_armedAt = nowMs;
}

bool KeyboardEventSkipper::isArmed(qint64 nowMs) const {
    return m_remaining > 0 && nowMs - m_armedAt <= lifetimeMs && nowMs >= m_armedAt;
}

bool KeyboardEventSkipper::shouldSkip(qint64 nowMs) {
    if (!isArmed(nowMs)) {
        m_remaining = 0;
        return false;
    }
    --m_remaining;
    return true;
}

} // namespace shell
