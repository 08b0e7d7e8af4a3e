#include "shell/drawing/ColorPair.h"

#include "shell/drawing/CurrentAppearance.h"

ColorPair::ColorPair(const QColor &light, const QColor &dark)
    : m_light(light)
    , m_dark(dark) {}

QColor ColorPair::resolved(platform::Device::Appearance appearance) const {
    return appearance == platform::Device::Appearance::Dark && hasDark() ? m_dark : m_light;
}

QColor ColorPair::resolved() const {
    return resolved(CurrentAppearance::appearance());
}
