#include "editor/keyboard/KeyboardArtwork.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace editor {

namespace {

struct Palette {
    QColor rowTop, rowBottom, key, keyShadow, pressed, arrow, divider;
};

Palette paletteFor(bool dark) {
    if (dark)
        return {QColor(0x3a, 0x3a, 0x3c), QColor(0x2c, 0x2c, 0x2e), QColor(0x63, 0x63, 0x66),
                QColor(0x1c, 0x1c, 0x1e), QColor(0x48, 0x48, 0x4a), QColor(0xf2, 0xf2, 0xf7),
                QColor(0x1c, 0x1c, 0x1e)};
    return {QColor(0xd8, 0xdb, 0xe0), QColor(0xcf, 0xd3, 0xd9), QColor(0xff, 0xff, 0xff),
            QColor(0x89, 0x8a, 0x8d), QColor(0xb4, 0xb8, 0xc0), QColor(0x33, 0x33, 0x33),
            QColor(0xa0, 0xa4, 0xab)};
}

QImage blank(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage rowBackground(const Palette &colours) {
    QImage image = blank(4, 40);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, 40);
    gradient.setColorAt(0, colours.rowTop);
    gradient.setColorAt(1, colours.rowBottom);
    painter.fillRect(image.rect(), gradient);
    painter.fillRect(QRect(0, 0, 4, 1), colours.keyShadow);
    return image;
}

// A key face of 41 × 41 points: rounded corners within the outer 10 points, which stretch
// leaves as they are.
QImage keyFace(const QColor &face, const QColor &shadow) {
    QImage image = blank(41, 41);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shadowPath;
    shadowPath.addRoundedRect(QRectF(3, 4, 35, 35), 5, 5);
    painter.fillPath(shadowPath, shadow);
    QPainterPath facePath;
    facePath.addRoundedRect(QRectF(3, 3, 35, 35), 5, 5);
    painter.fillPath(facePath, face);
    return image;
}

QImage arrow(const QColor &colour, bool left) {
    QImage image = blank(18, 18);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (left) {
        path.moveTo(5, 9);
        path.lineTo(13, 3);
        path.lineTo(13, 15);
    } else {
        path.moveTo(13, 9);
        path.lineTo(5, 3);
        path.lineTo(5, 15);
    }
    path.closeSubpath();
    painter.fillPath(path, colour);
    return image;
}

QImage divider(const QColor &colour) {
    QImage image = blank(1, 40);
    image.fill(colour);
    return image;
}

QImage draw(const QString &stem, bool dark) {
    const Palette colours = paletteFor(dark);
    if (stem == QLatin1String("keyboardbackground"))
        return rowBackground(colours);
    if (stem == QLatin1String("keybackground"))
        return keyFace(colours.key, colours.keyShadow);
    if (stem == QLatin1String("keypressedbackground"))
        return keyFace(colours.pressed, colours.keyShadow);
    if (stem == QLatin1String("LeftArrow"))
        return arrow(colours.arrow, true);
    if (stem == QLatin1String("RightArrow"))
        return arrow(colours.arrow, false);
    if (stem == QLatin1String("keydivider"))
        return divider(colours.divider);
    return QImage();
}

} // namespace

QImage KeyboardArtwork::image(const QString &name) {
    static QHash<QString, QImage> drawn;
    const auto found = drawn.constFind(name);
    if (found != drawn.constEnd())
        return *found;
    QString stem = name;
    if (stem.endsWith(QLatin1String(".png")))
        stem.chop(4);
    const bool dark = stem.endsWith(QLatin1Char('B'));
    if (dark)
        stem.chop(1);
    const QImage image = draw(stem, dark);
    drawn.insert(name, image);
    return image;
}

QImage KeyboardArtwork::imageByCropping(const QImage &image, const QRect &rect) {
    QImage cropped = blank(qMax(0, rect.width()), qMax(0, rect.height()));
    if (cropped.isNull())
        return cropped;
    QPainter painter(&cropped);
    painter.drawImage(QPoint(0, 0), image, rect);
    return cropped;
}

} // namespace editor
