#include "shell/drawing/ImageAdditions.h"

#include <QPainter>

namespace ImageAdditions {

QImage colorizeImage(const QImage &image, const QColor &color) {
    if (image.isNull()) {
        return QImage();
    }
    QImage mask = image;
    mask.setDevicePixelRatio(1);
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(color);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
    painter.end();
    result.setDevicePixelRatio(image.devicePixelRatio());
    return result;
}

} // namespace ImageAdditions
