#include "shell/views/InterfaceImages.h"

#include "shell/drawing/ImageAdditions.h"

#include <QPainter>
#include <QPainterPath>

namespace shell {

namespace {

constexpr qreal scale = 2;

QImage canvas(QSizeF points) {
    QImage image((points * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

QPen strokePen(qreal width) {
    QPen pen(Qt::black, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QImage hideKeyboard() {
    QImage image = canvas(QSizeF(26, 22));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(strokePen(1.5));
    p.drawRoundedRect(QRectF(1, 1, 24, 13), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 5; ++col) {
            p.drawRect(QRectF(4 + col * 4, 4 + row * 3.5, 2, 2));
        }
    }
    p.setPen(strokePen(1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(9, 17), QPointF(13, 20.5), QPointF(17, 17)}));
    return image;
}

QImage fullScreen(bool enter) {
    QImage image = canvas(QSizeF(22, 22));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(strokePen(1.6));
    // Four corner brackets pointing out (enter) or in (exit).
    const qreal lo = 2;
    const qreal hi = 20;
    const qreal arm = 6;
    struct Corner {
        QPointF tip;
        qreal dx;
        qreal dy;
    };
    const Corner corners[] = {
        {{lo, lo}, 1, 1}, {{hi, lo}, -1, 1}, {{lo, hi}, 1, -1}, {{hi, hi}, -1, -1}};
    for (const Corner &c : corners) {
        QPointF tip = c.tip;
        qreal dx = c.dx;
        qreal dy = c.dy;
        if (!enter) {
            tip = QPointF(tip.x() + c.dx * 7, tip.y() + c.dy * 7);
            dx = -dx;
            dy = -dy;
        }
        p.drawPolyline(QPolygonF(
            {QPointF(tip.x() + dx * arm, tip.y()), tip, QPointF(tip.x(), tip.y() + dy * arm)}));
    }
    return image;
}

QImage back() {
    QImage image = canvas(QSizeF(12, 22));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(strokePen(2.2));
    p.drawPolyline(QPolygonF({QPointF(10, 2), QPointF(2, 11), QPointF(10, 20)}));
    return image;
}

QImage scrollerIndicator() {
    QImage image = canvas(QSizeF(4, 8));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(0, 0, 4, 8), 2, 2);
    return image;
}

QImage pressIndicator() {
    QImage image = canvas(QSizeF(44, 44));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(QPointF(22, 22), 22);
    glow.setColorAt(0, QColor(0, 0, 0, 150));
    glow.setColorAt(0.6, QColor(0, 0, 0, 90));
    glow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QRectF(0, 0, 44, 44));
    return image;
}

} // namespace

QImage InterfaceImages::image(const QString &name) {
    static QHash<QString, QImage> made;
    auto found = made.constFind(name);
    if (found != made.constEnd()) {
        return *found;
    }
    QImage image;
    if (name == QLatin1String("hideKeyboard.png")) {
        image = hideKeyboard();
    } else if (name == QLatin1String("enterFullScreen.png")) {
        image = fullScreen(true);
    } else if (name == QLatin1String("exitFullScreen.png")) {
        image = fullScreen(false);
    } else if (name == QLatin1String("back.png")) {
        image = back();
    } else if (name == QLatin1String("UIScrollerIndicatorBlack.png")) {
        image = scrollerIndicator();
    } else if (name == QLatin1String("pressIndicator.png")) {
        image = pressIndicator();
    }
    if (!image.isNull()) {
        made.insert(name, image);
    }
    return image;
}

QImage InterfaceImages::colorize(const QImage &image, const QColor &colour) {
    return ImageAdditions::colorizeImage(image, colour);
}

void TintedImage::setSource(const QImage &source) {
    m_source = source;
    m_cache.clear();
}

const QImage &TintedImage::tinted(const QColor &colour) {
    const QRgb key = colour.rgba();
    auto found = m_cache.find(key);
    if (found == m_cache.end()) {
        ++m_tintsMade;
        found = m_cache.insert(key, InterfaceImages::colorize(m_source, colour));
    }
    return *found;
}

} // namespace shell
