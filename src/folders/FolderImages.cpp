#include "folders/FolderImages.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace FolderImages {

namespace {

constexpr qreal Ratio = 2;

QImage canvas(QSizeF size, const std::function<void(QPainter &)> &draw) {
    QImage image((size * Ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(Ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    return image;
}

void magnifier(QPainter &p, bool active) {
    if (active)
        p.setBrush(Qt::black);
    p.drawEllipse(QRectF(2, 2, 11, 11));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11.5, 11.5), QPointF(17, 17));
}

void folderShape(QPainter &p) {
    QPainterPath path;
    path.moveTo(2, 5);
    path.lineTo(8, 5);
    path.lineTo(10, 7);
    path.lineTo(20, 7);
    path.lineTo(20, 18);
    path.lineTo(2, 18);
    path.closeSubpath();
    p.drawPath(path);
}

void plus(QPainter &p, QPointF centre, qreal arm) {
    p.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    p.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
}

QImage spinnerFrame(int frame) {
    return canvas(QSizeF(16, 16), [frame](QPainter &p) {
        for (int spoke = 0; spoke < 9; ++spoke) {
            const qreal angle = (spoke - frame) * 2 * M_PI / 9;
            const qreal strength = 0.2 + 0.8 * (spoke / 8.0);
            p.setPen(QPen(QColor(0, 0, 0, int(255 * strength)), 1.8, Qt::SolidLine, Qt::RoundCap));
            const QPointF direction(std::sin(angle), -std::cos(angle));
            p.drawLine(QPointF(8, 8) + direction * 3.5, QPointF(8, 8) + direction * 7);
        }
    });
}

QImage make(const QString &name) {
    if (name == QLatin1String("showSettings.png")) {
        return canvas(QSizeF(20, 20), [](QPainter &p) {
            for (int i = 0; i < 8; ++i) {
                const qreal angle = i * M_PI / 4;
                const QPointF d(std::cos(angle), std::sin(angle));
                p.drawLine(QPointF(10, 10) + d * 6, QPointF(10, 10) + d * 8.5);
            }
            p.drawEllipse(QPointF(10, 10), 5.5, 5.5);
            p.drawEllipse(QPointF(10, 10), 2, 2);
        });
    }
    if (name == QLatin1String("search_small.png"))
        return canvas(QSizeF(19, 19), [](QPainter &p) { magnifier(p, false); });
    if (name == QLatin1String("search_small_active.png"))
        return canvas(QSizeF(19, 19), [](QPainter &p) { magnifier(p, true); });
    if (name == QLatin1String("newFolder.png")) {
        return canvas(QSizeF(22, 20), [](QPainter &p) {
            folderShape(p);
            plus(p, QPointF(11, 12.5), 3);
        });
    }
    if (name == QLatin1String("newDocument.png")) {
        return canvas(QSizeF(18, 21), [](QPainter &p) {
            QPainterPath page;
            page.moveTo(3, 2);
            page.lineTo(11, 2);
            page.lineTo(15, 6);
            page.lineTo(15, 19);
            page.lineTo(3, 19);
            page.closeSubpath();
            p.drawPath(page);
            plus(p, QPointF(9, 11.5), 3);
        });
    }
    if (name == QLatin1String("clear.png")) {
        return canvas(QSizeF(16, 16), [](QPainter &p) {
            p.setBrush(Qt::black);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(1, 1, 14, 14));
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
            p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        });
    }
    if (name == QLatin1String("pulldown.png")) {
        return canvas(QSizeF(10, 6), [](QPainter &p) {
            p.setBrush(Qt::black);
            p.setPen(Qt::NoPen);
            p.drawPolygon(QPolygonF({QPointF(0.5, 0.5), QPointF(9.5, 0.5), QPointF(5, 5.5)}));
        });
    }
    if (name == QLatin1String("directoryAccessoryImage.png")) {
        return canvas(QSizeF(9, 14), [](QPainter &p) {
            p.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(2, 2), QPointF(7, 7), QPointF(2, 12)}));
        });
    }
    if (name == QLatin1String("fileBrowser.png")) {
        return canvas(QSizeF(22, 20), [](QPainter &p) {
            folderShape(p);
            p.drawLine(QPointF(6, 12.5), QPointF(16, 12.5));
        });
    }
    if (name.startsWith(QLatin1String("spinner")) && name.endsWith(QLatin1String(".png"))) {
        bool ok = false;
        const int frame = name.mid(7, name.size() - 11).toInt(&ok);
        if (ok && frame >= 0 && frame <= 8)
            return spinnerFrame(frame);
    }
    return {};
}

} // namespace

QImage image(const QString &name) {
    static QHash<QString, QImage> cache;
    auto found = cache.constFind(name);
    if (found != cache.cend())
        return *found;
    const QImage made = make(name);
    cache.insert(name, made);
    return made;
}

} // namespace FolderImages
