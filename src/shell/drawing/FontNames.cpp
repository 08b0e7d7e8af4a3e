#include "shell/drawing/FontNames.h"

#include <QFontDatabase>

namespace FontNames {

namespace {

QFont sized(QFont font, double pointSize) {
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}

QString withoutSpaces(QString text) {
    return text.remove(QLatin1Char(' '));
}

// A PostScript name is the family and the style without their spaces, joined by a hyphen
// ("DejaVuSans-Bold" for the Bold face of "DejaVu Sans").
std::optional<QFont> fontWithPostScriptName(const QString &name, const QStringList &families) {
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    const QString family = dash > 0 ? name.left(dash) : name;
    const QString style = dash > 0 ? name.mid(dash + 1) : QString();
    for (const QString &candidate : families) {
        if (withoutSpaces(candidate) != family)
            continue;
        if (style.isEmpty())
            return QFont(candidate);
        for (const QString &candidateStyle : QFontDatabase::styles(candidate)) {
            if (withoutSpaces(candidateStyle) == style) {
                QFont font(candidate);
                font.setStyleName(candidateStyle);
                return font;
            }
        }
    }
    return std::nullopt;
}

} // namespace

QString fontName(const QFont &font) {
    const QString family = font.family();
    if (font.styleName().isEmpty())
        return family;
    return family + QLatin1Char('-') + font.styleName();
}

std::optional<QFont> fontWithName(const QString &name, double pointSize) {
    if (name.isEmpty())
        return std::nullopt;
    const QStringList families = QFontDatabase::families();
    if (families.contains(name))
        return sized(QFont(name), pointSize);
    // A family's name may hold hyphens itself: try every split, the longest family first.
    for (qsizetype dash = name.lastIndexOf(QLatin1Char('-')); dash > 0;
         dash = name.lastIndexOf(QLatin1Char('-'), dash - 1)) {
        const QString family = name.left(dash);
        const QString style = name.mid(dash + 1);
        if (!families.contains(family) || !QFontDatabase::styles(family).contains(style))
            continue;
        QFont font(family);
        font.setStyleName(style);
        return sized(font, pointSize);
    }
    if (const std::optional<QFont> font = fontWithPostScriptName(name, families))
        return sized(*font, pointSize);
    for (const QString &family : families) {
        if (family.compare(name, Qt::CaseInsensitive) == 0)
            return sized(QFont(family), pointSize);
    }
    return std::nullopt;
}

QString displayName(const QString &name) {
    const std::optional<QFont> font = fontWithName(name, 0);
    if (!font)
        return name;
    const QString style = font->styleName();
    static const QStringList plainStyles{QStringLiteral("Regular"), QStringLiteral("Normal"),
                                         QStringLiteral("Book"), QStringLiteral("Roman")};
    if (style.isEmpty() || plainStyles.contains(style, Qt::CaseInsensitive))
        return font->family();
    return font->family() + QLatin1Char(' ') + style;
}

QStringList fontNamesForFamilyName(const QString &family) {
    QStringList names;
    for (const QString &style : QFontDatabase::styles(family))
        names.append(family + QLatin1Char('-') + style);
    return names;
}

} // namespace FontNames
