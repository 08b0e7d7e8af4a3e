#include "shell/drawing/ColorAdditions.h"

#include "platform/Device.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ColorAdditions {

ColorPair dm_colorWithColorLight(const QColor &light, const QColor &dark) {
    if (!platform::Device::hasDarkAppearance()) {
        return ColorPair(light);
    }
    return ColorPair(light, dark);
}

namespace {

int hexDigitValue(QChar character) {
    const char16_t c = character.unicode();
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

bool scanHex(const QString &string, quint32 *value) {
    qsizetype position = 0;
    while (position < string.size() && string.at(position).isSpace()) {
        ++position;
    }
    if (position + 2 < string.size() && string.at(position) == QLatin1Char('0') &&
        (string.at(position + 1) == QLatin1Char('x') ||
         string.at(position + 1) == QLatin1Char('X')) &&
        hexDigitValue(string.at(position + 2)) >= 0) {
        position += 2;
    }
    quint64 result = 0;
    bool found = false;
    for (; position < string.size(); ++position) {
        const int digit = hexDigitValue(string.at(position));
        if (digit < 0) {
            break;
        }
        found = true;
        result =
            std::min<quint64>(result * 16 + quint64(digit), std::numeric_limits<quint32>::max());
    }
    *value = quint32(result);
    return found;
}

int channelByte(qreal component) {
    const float clamped = std::clamp(float(component), 0.0f, 1.0f);
    return int(std::lround(clamped * 255.0f));
}

} // namespace

QColor colorWithHexString(const QString &string) {
    quint32 value = 0;
    if (!scanHex(string, &value)) {
        return QColor();
    }
    return string.size() == 6 ? colorWithRGBHex(value) : colorWithRGBAHex(value);
}

QColor colorWithRGBHex(quint32 hex) {
    return QColor::fromRgb(int((hex >> 16) & 0xFF), int((hex >> 8) & 0xFF), int(hex & 0xFF));
}

QColor colorWithRGBAHex(quint32 hex) {
    return QColor::fromRgb(int(hex >> 24), int((hex >> 16) & 0xFF), int((hex >> 8) & 0xFF),
                           int(hex & 0xFF));
}

ColorSpaceModel colorSpaceModel(const QColor &color) {
    switch (color.spec()) {
    case QColor::Rgb:
    case QColor::ExtendedRgb:
    case QColor::Hsv:
    case QColor::Hsl:
        return ColorSpaceModel::RGB;
    case QColor::Cmyk:
        return ColorSpaceModel::CMYK;
    case QColor::Invalid:
        break;
    }
    return ColorSpaceModel::Unknown;
}

bool canProvideRGBComponents(const QColor &color) {
    const ColorSpaceModel model = colorSpaceModel(color);
    return model == ColorSpaceModel::RGB || model == ColorSpaceModel::Monochrome;
}

bool red(const QColor &color, qreal *red, qreal *green, qreal *blue, qreal *alpha) {
    if (!canProvideRGBComponents(color)) {
        return false;
    }
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    if (red) {
        *red = rgb.redF();
    }
    if (green) {
        *green = rgb.greenF();
    }
    if (blue) {
        *blue = rgb.blueF();
    }
    if (alpha) {
        *alpha = rgb.alphaF();
    }
    return true;
}

qreal red(const QColor &color) {
    qreal value = 0;
    red(color, &value, nullptr, nullptr, nullptr);
    return value;
}

qreal green(const QColor &color) {
    qreal value = 0;
    red(color, nullptr, &value, nullptr, nullptr);
    return value;
}

qreal blue(const QColor &color) {
    qreal value = 0;
    red(color, nullptr, nullptr, &value, nullptr);
    return value;
}

quint32 rgbHex(const QColor &color) {
    qreal r = 0, g = 0, b = 0;
    if (!red(color, &r, &g, &b, nullptr)) {
        return 0;
    }
    return quint32(channelByte(r)) << 16 | quint32(channelByte(g)) << 8 | quint32(channelByte(b));
}

QString hexStringFromColorNoAlpha(const QColor &color) {
    return QStringLiteral("%1").arg(rgbHex(color), 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace ColorAdditions
