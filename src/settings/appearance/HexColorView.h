#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace settings {

class ColorBubbleView;
class ColorPickerIndicatorView;
class HexColorDelegate;
class ZelmColorPickerWheelGradientView;

// Picks one colour four ways: a six-digit hexadecimal field, a hue map (hue across, saturation
// down), a saturation bar and a brightness bar. A preview label shows the colour in context.
// Every change of the colour goes through setColor() and is reported to the delegate.
class HexColorView : public QWidget {
    Q_OBJECT

public:
    explicit HexColorView(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    HexColorDelegate *hexcolorDelegate() const { return m_delegate; }
    void setHexcolorDelegate(HexColorDelegate *delegate) { m_delegate = delegate; }

    double hue() const { return m_hue; }
    double saturation() const { return m_saturation; }
    double brightness() const { return m_brightness; }

    QLineEdit *rgbTextField() const { return m_rgbTextField; }
    QLabel *colorPreviewView() const { return m_colorPreviewView; }
    QLabel *hueImage() const { return m_hueImage; }
    ColorBubbleView *colorBubble() const { return m_colorBubble; }
    ZelmColorPickerWheelGradientView *saturationView() const { return m_saturationView; }
    ZelmColorPickerWheelGradientView *brightnessView() const { return m_brightnessView; }
    ColorPickerIndicatorView *saturationIndicator() const { return m_saturationIndicator; }
    ColorPickerIndicatorView *brightnessIndicator() const { return m_brightnessIndicator; }
    QWidget *focusView() const { return m_focusView; }

    // The preview's text and background colours.
    void setPreviewColors(const QColor &text, const QColor &background);
    QColor previewTextColor() const;
    QColor previewBackgroundColor() const;

    // A touch (or a drag of the mouse) at point, in the view's coordinates.
    void handleTouchEvent(const QPoint &point);
    void endTouch();

    // The hue map picture: hue from 0 at the left to 1 at the right, saturation from 1 at the
    // top to 0 at the bottom, at full brightness.
    static QImage hueMapImage(const QSize &size);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void createViews();
    void layoutSubviews();
    void updateIndicatorsColor();
    void updateIndicatorsPosition();
    void updateColorBubblePosition();
    void updateHueWithMovement(const QPoint &point);
    void updateBrightnessWithMovement(const QPoint &point);
    void updateSaturationWithMovement(const QPoint &point);
    void textFieldChanged();
    QColor currentHSBColor() const;

    HexColorDelegate *m_delegate = nullptr;
    QColor m_color;
    double m_hue = 0;
    double m_saturation = 0;
    double m_brightness = 0;
    QLineEdit *m_rgbTextField = nullptr;
    QLabel *m_colorPreviewView = nullptr;
    QLabel *m_hueImage = nullptr;
    ColorBubbleView *m_colorBubble = nullptr;
    ZelmColorPickerWheelGradientView *m_saturationView = nullptr;
    ZelmColorPickerWheelGradientView *m_brightnessView = nullptr;
    ColorPickerIndicatorView *m_saturationIndicator = nullptr;
    ColorPickerIndicatorView *m_brightnessIndicator = nullptr;
    QPointer<QWidget> m_focusView;
};

} // namespace settings
