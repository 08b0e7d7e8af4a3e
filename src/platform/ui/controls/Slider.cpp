#include "platform/ui/controls/Slider.h"

#include <algorithm>
#include <cmath>

namespace platform {

Slider::Slider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent) {
    QSlider::setRange(0, Steps);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QSlider::valueChanged, this, [this]() { Q_EMIT realValueChanged(value()); });
}

void Slider::setRange(float minimum, float maximum) {
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
}

float Slider::value() const {
    if (m_maximum <= m_minimum)
        return m_minimum;
    return m_minimum + (m_maximum - m_minimum) * float(QSlider::value()) / float(Steps);
}

void Slider::setValue(float value) {
    const QSignalBlocker blocker(this);
    const float span = m_maximum - m_minimum;
    const float fraction =
        span > 0 ? (std::clamp(value, m_minimum, m_maximum) - m_minimum) / span : 0.0f;
    QSlider::setValue(int(std::lround(fraction * Steps)));
}

} // namespace platform
