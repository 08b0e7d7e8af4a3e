#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>

namespace shell {

// The interface images of the panes and the root view, drawn as vector shapes. Only their alpha
// counts: they are tinted before display. Names: "hideKeyboard.png", "enterFullScreen.png",
// "exitFullScreen.png", "back.png", "UIScrollerIndicatorBlack.png", "pressIndicator.png".
namespace InterfaceImages {

// The named image (a null image for an unknown name). Sizes are in points; the image carries a
// device pixel ratio of 2.
QImage image(const QString &name);

// Fills the image's alpha mask with colour.
QImage colorize(const QImage &image, const QColor &colour);

} // namespace InterfaceImages

// One image tinted in the colours it is asked for, each tint made once.
class TintedImage {
public:
    TintedImage() = default;
    explicit TintedImage(const QImage &source)
        : m_source(source) {}

    bool isNull() const { return m_source.isNull(); }
    QImage source() const { return m_source; }
    void setSource(const QImage &source);
    // The tinted image; the same object for the same colour until the source changes.
    const QImage &tinted(const QColor &colour);
    // How many tints were made (the cost a caller saves by caching).
    int tintsMade() const { return m_tintsMade; }

private:
    QImage m_source;
    QHash<QRgb, QImage> m_cache;
    int m_tintsMade = 0;
};

} // namespace shell
