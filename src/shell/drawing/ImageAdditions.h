#pragma once

#include <QColor>
#include <QImage>

namespace ImageAdditions {

// The image used as a shape: a new image of the same size and device pixel ratio, painted with
// color wherever the image is opaque (in proportion to its alpha). A null image for a null image.
QImage colorizeImage(const QImage &image, const QColor &color);

} // namespace ImageAdditions
