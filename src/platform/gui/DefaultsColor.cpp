#include "platform/gui/DefaultsColor.h"

#include "platform/UserDefaults.h"

#include <algorithm>

namespace platform {

namespace {

bool isHexDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
}

} // namespace

QString formatColor(const QColor &color) {
    if (!color.isValid()) {
        return {};
    }
    const QColor rgb = color.toRgb();
    return QStringLiteral("#%1%2%3%4")
        .arg(rgb.alpha(), 2, 16, QLatin1Char('0'))
        .arg(rgb.red(), 2, 16, QLatin1Char('0'))
        .arg(rgb.green(), 2, 16, QLatin1Char('0'))
        .arg(rgb.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QColor parseColor(const QString &text) {
    const QStringView trimmed = QStringView(text).trimmed();
    if (!trimmed.startsWith(QLatin1Char('#'))) {
        return {};
    }
    const QStringView digits = trimmed.mid(1);
    if ((digits.size() != 8 && digits.size() != 6) || !isHexDigits(digits)) {
        return {};
    }
    const uint value = digits.toUInt(nullptr, 16);
    return digits.size() == 8 ? QColor::fromRgba(QRgb(value)) : QColor::fromRgb(QRgb(value));
}

QColor colorForKey(const UserDefaults &defaults, const QString &key) {
    const QVariant value = defaults.object(key);
    if (value.typeId() != QMetaType::QString) {
        return {};
    }
    return parseColor(value.toString());
}

void setColor(UserDefaults &defaults, const QString &key, const QColor &color) {
    if (!color.isValid()) {
        defaults.removeObject(key);
        return;
    }
    defaults.setString(key, formatColor(color));
}

} // namespace platform
