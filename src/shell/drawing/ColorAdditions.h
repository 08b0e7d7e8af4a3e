#pragma once

#include "shell/drawing/ColorPair.h"

#include <QColor>
#include <QString>

// Colour helpers: themed light-and-dark pairs, hexadecimal values and component access.
namespace ColorAdditions {

// The themed colour made of a light and a dark member. On systems older than 13 (the
// KELVORA_SYSTEM_VERSION override) there is no dark resolution: the pair keeps only the light
// member.
ColorPair dm_colorWithColorLight(const QColor &light, const QColor &dark = QColor());

// Reads a hexadecimal number from the start of string (leading white space and a "0x" prefix
// allowed; a value too large for 32 bits reads as 0xFFFFFFFF). A string of exactly six characters
// is 0xRRGGBB, anything else 0xRRGGBBAA. An invalid colour when no hexadecimal digit starts the
// string ("#336699" among them).
QColor colorWithHexString(const QString &string);
QColor colorWithRGBHex(quint32 hex);
QColor colorWithRGBAHex(quint32 hex);

// How a colour's components are kept. Colours made from RGB, HSV or HSL values count as RGB.
enum class ColorSpaceModel { Unknown = -1, Monochrome = 0, RGB = 1, CMYK = 2 };

ColorSpaceModel colorSpaceModel(const QColor &color);
bool canProvideRGBComponents(const QColor &color);

// Red, green, blue and alpha (each out-parameter optional); false, leaving them alone, for a
// colour whose components are not RGB (an invalid or CMYK colour). Extended-range values are
// kept.
bool red(const QColor &color, qreal *red, qreal *green, qreal *blue, qreal *alpha);
// One component; 0 for a colour whose components are not RGB.
qreal red(const QColor &color);
qreal green(const QColor &color);
qreal blue(const QColor &color);

// 0xRRGGBB from the components clamped to 0...1 (0 when they cannot be read), and the same as six
// upper-case hexadecimal digits.
quint32 rgbHex(const QColor &color);
QString hexStringFromColorNoAlpha(const QColor &color);

} // namespace ColorAdditions
