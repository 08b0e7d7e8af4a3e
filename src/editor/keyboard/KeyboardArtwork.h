#pragma once

#include <QImage>
#include <QString>

namespace editor {

// The pictures of the extended keyboard row, by name ("keybackground.png", and with a "B"
// before the extension for the dark ones), drawn on first use.
class KeyboardArtwork {
public:
    // A null image for an unknown name.
    static QImage image(const QString &name);
    // The part of image inside rect (in points), at scale 1.
    static QImage imageByCropping(const QImage &image, const QRect &rect);
};

} // namespace editor
