#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

namespace shell {

// The registered fallbacks of the live settings, and how colours are kept in the defaults.
namespace SettingsDefaults {

struct DeviceFacts {
    bool isPad = true;
    bool isPhone = false;
    QSizeF screenPoints; // the main screen's bounds
    QSizeF nativePixels; // its native bounds
};

// A phone whose screen is one of the notched shapes.
bool isNotchedPhone(const DeviceFacts &facts);

// Every registered value, the device-dependent ones applied over the rest.
QVariantMap registeredDefaults(const DeviceFacts &facts);

// The facts of the machine the program runs on.
DeviceFacts currentDeviceFacts();

// Colours are stored as "#AARRGGBB" text; anything else reads as no colour (invalid).
QString encodeColor(const QColor &color);
QColor decodeColor(const QVariant &stored);

} // namespace SettingsDefaults

} // namespace shell
