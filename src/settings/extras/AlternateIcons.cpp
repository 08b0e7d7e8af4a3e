#include "settings/extras/AlternateIcons.h"

#include "platform/UserDefaults.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace AlternateIcons {

namespace {

QColor colorOf(const QString &name) {
    if (name.isNull())
        return QColor(67, 160, 71); // green
    if (name == QLatin1String("Icon1"))
        return QColor(245, 124, 0); // orange
    if (name == QLatin1String("Icon2"))
        return QColor(212, 175, 55); // gold
    return {};
}

QPixmap drawIcon(const QColor &color, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
    painter.fillPath(shape, color);
    QFont font = painter.font();
    font.setPixelSize(int(size * 0.62));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("K"));
    return pixmap;
}

} // namespace

bool isKnown(const QString &name) {
    return colorOf(name).isValid();
}

QIcon icon(const QString &name) {
    const QColor color = colorOf(name);
    if (!color.isValid())
        return {};
    QIcon result;
    for (const int size : {29, 58, 128, 256})
        result.addPixmap(drawIcon(color, size));
    return result;
}

bool setAlternateIconName(const QString &name) {
    if (!isKnown(name) || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    QApplication::setWindowIcon(icon(name));
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (name.isNull())
        defaults.removeObject(AlternateIconNameKey);
    else
        defaults.setString(AlternateIconNameKey, name);
    return true;
}

QString alternateIconName() {
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    return defaults.hasStoredValue(AlternateIconNameKey)
               ? defaults.stringForKey(AlternateIconNameKey)
               : QString();
}

void applyStored() {
    const QString name = alternateIconName();
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setWindowIcon(icon(isKnown(name) ? name : QString()));
}

} // namespace AlternateIcons
