#pragma once

#include "platform/Device.h"

#include <QColor>

// A themed colour: a light member and an optional dark one, resolved each time it is used
// against the current appearance (the dark member in dark appearance when there is one, else the
// light member). Converts to QColor implicitly, resolving at that moment.
class ColorPair {
public:
    ColorPair() = default;
    ColorPair(const QColor &light, const QColor &dark = QColor());

    const QColor &light() const { return m_light; }
    const QColor &dark() const { return m_dark; }
    bool hasDark() const { return m_dark.isValid(); }

    QColor resolved(platform::Device::Appearance appearance) const;
    QColor resolved() const;
    operator QColor() const { return resolved(); }

    bool operator==(const ColorPair &other) const = default;

private:
    QColor m_light;
    QColor m_dark;
};
