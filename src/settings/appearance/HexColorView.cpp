#include "settings/appearance/HexColorView.h"

#include "settings/appearance/ColorBubbleView.h"
#include "settings/appearance/ColorPickerIndicatorView.h"
#include "settings/appearance/HexColorDelegate.h"
#include "settings/appearance/ZelmColorPickerWheelGradientView.h"
#include "shell/drawing/ColorAdditions.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

namespace settings {

namespace {

const QString BorderGreyStyle = QStringLiteral("rgba(0, 0, 0, 26)");

QColor hsb(double hue, double saturation, double brightness) {
    return QColor::fromHsvF(float(std::clamp(hue, 0.0, 1.0)),
                            float(std::clamp(saturation, 0.0, 1.0)),
                            float(std::clamp(brightness, 0.0, 1.0)), 1.0f);
}

// Colours count as equal when they give the same red, green, blue and alpha, whatever they were
// made from (every hue of black is black).
bool sameColor(const QColor &a, const QColor &b) {
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    const QColor ra = a.toRgb();
    const QColor rb = b.toRgb();
    return ra.red() == rb.red() && ra.green() == rb.green() && ra.blue() == rb.blue() &&
           ra.alpha() == rb.alpha();
}

void hsbComponents(const QColor &color, double *hue, double *saturation, double *brightness) {
    float h = 0, s = 0, v = 0;
    color.toHsv().getHsvF(&h, &s, &v);
    *hue = h < 0 ? 0.0 : double(h);
    *saturation = double(s);
    *brightness = double(v);
}

} // namespace

HexColorView::HexColorView(QWidget *parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    createViews();
    setColor(QColor(Qt::red));
}

void HexColorView::createViews() {
    m_rgbTextField = new QLineEdit(this);
    m_rgbTextField->setObjectName(QStringLiteral("rgbTextField"));
    m_rgbTextField->setAccessibleName(tr("Hexadecimal Color"));
    m_rgbTextField->setMaxLength(6);
    m_rgbTextField->setTextMargins(9, 0, 0, 0);
    m_rgbTextField->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_rgbTextField->setStyleSheet(
        QStringLiteral("QLineEdit { color: black; background: white; border: 1px solid %1; }")
            .arg(BorderGreyStyle));
    QFont fieldFont = m_rgbTextField->font();
    fieldFont.setPixelSize(24);
    m_rgbTextField->setFont(fieldFont);
    connect(m_rgbTextField, &QLineEdit::textEdited, this, &HexColorView::textFieldChanged);

    m_colorPreviewView = new QLabel(tr("Text Color"), this);
    m_colorPreviewView->setObjectName(QStringLiteral("colorPreviewView"));
    m_colorPreviewView->setAlignment(Qt::AlignCenter);
    QFont previewFont = m_colorPreviewView->font();
    previewFont.setPixelSize(26);
    m_colorPreviewView->setFont(previewFont);
    setPreviewColors(Qt::black, Qt::white);

    m_hueImage = new QLabel(this);
    m_hueImage->setScaledContents(true);
    m_hueImage->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid %1; }").arg(BorderGreyStyle));

    m_brightnessView = new ZelmColorPickerWheelGradientView(this);
    m_brightnessIndicator = new ColorPickerIndicatorView(this);
    m_saturationView = new ZelmColorPickerWheelGradientView(this);
    m_saturationIndicator = new ColorPickerIndicatorView(this);
    m_colorBubble = new ColorBubbleView(this);
}

void HexColorView::setPreviewColors(const QColor &text, const QColor &background) {
    m_colorPreviewView->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background-color: %2; border: 2px solid %3; }")
            .arg(text.name(QColor::HexArgb), background.name(QColor::HexArgb), BorderGreyStyle));
    m_colorPreviewView->setProperty("previewTextColor", text);
    m_colorPreviewView->setProperty("previewBackgroundColor", background);
    m_colorPreviewView->update();
}

QColor HexColorView::previewTextColor() const {
    return m_colorPreviewView->property("previewTextColor").value<QColor>();
}

QColor HexColorView::previewBackgroundColor() const {
    return m_colorPreviewView->property("previewBackgroundColor").value<QColor>();
}

QImage HexColorView::hueMapImage(const QSize &size) {
    const int width = std::max(1, size.width());
    const int height = std::max(1, size.height());
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const double saturation = 1.0 - double(y) / height;
        for (int x = 0; x < width; ++x)
            line[x] = hsb(double(x) / width, saturation, 1.0).rgb();
    }
    return image;
}

void HexColorView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void HexColorView::layoutSubviews() {
    const int w = width();
    const int h = height();
    m_rgbTextField->setGeometry(10, 10, 144, 50);
    m_colorPreviewView->setGeometry(164, 10, std::max(0, w - 174), 50);
    const QRect map(10, 70, std::max(1, w - 20), std::max(1, h - 220));
    if (m_hueImage->geometry().size() != map.size() || m_hueImage->pixmap().isNull())
        m_hueImage->setPixmap(QPixmap::fromImage(hueMapImage(map.size())));
    m_hueImage->setGeometry(map);
    m_saturationView->setGeometry(10, map.bottom() + 1 + 10, map.width(), 40);
    m_brightnessView->setGeometry(10, m_saturationView->geometry().bottom() + 1 + 10, map.width(),
                                  40);
    updateIndicatorsPosition();
    updateColorBubblePosition();
}

void HexColorView::setColor(const QColor &color) {
    if (!color.isValid() || sameColor(color, m_color))
        return;
    hsbComponents(color, &m_hue, &m_saturation, &m_brightness);
    if (ColorAdditions::colorSpaceModel(color) == ColorAdditions::ColorSpaceModel::Monochrome)
        m_color = hsb(0, 0, ColorAdditions::red(color));
    else
        m_color = color;
    const QString hex = ColorAdditions::hexStringFromColorNoAlpha(color);
    if (m_rgbTextField->text().compare(hex, Qt::CaseInsensitive) != 0)
        m_rgbTextField->setText(hex);
    updateIndicatorsColor();
    updateIndicatorsPosition();
    updateColorBubblePosition();
    if (m_delegate)
        m_delegate->callSelectedColorWithTag(hex);
}

QColor HexColorView::currentHSBColor() const {
    return hsb(m_hue, m_saturation, m_brightness);
}

void HexColorView::updateIndicatorsColor() {
    m_colorBubble->setBackgroundColor(hsb(m_hue, m_saturation, 1));
    m_brightnessView->setColor1(hsb(m_hue, m_saturation, 1));
    m_brightnessView->setColor2(hsb(m_hue, m_saturation, 0));
    m_saturationView->setColor1(hsb(m_hue, 1, 1));
    m_saturationView->setColor2(hsb(m_hue, 0, 1));
}

void HexColorView::updateIndicatorsPosition() {
    double hue = 0;
    hsbComponents(m_color, &hue, &m_saturation, &m_brightness);
    const auto place = [](ColorPickerIndicatorView *indicator, const QRect &bar, double value) {
        const double x = (1.0 - value) * bar.width() + bar.x();
        const double y = bar.y() + bar.height() / 2.0;
        indicator->move(int(std::lround(x - indicator->width() / 2.0)),
                        int(std::lround(y - indicator->height() / 2.0)));
    };
    place(m_saturationIndicator, m_saturationView->geometry(), m_saturation);
    place(m_brightnessIndicator, m_brightnessView->geometry(), m_brightness);
}

void HexColorView::updateColorBubblePosition() {
    const QRect map = m_hueImage->geometry();
    const double x = m_hue * map.width() + map.x();
    const double y = (1.0 - m_saturation) * map.height() + map.y();
    m_colorBubble->move(int(std::lround(x - m_colorBubble->width() / 2.0)),
                        int(std::lround(y - m_colorBubble->height() / 2.0)));
    updateIndicatorsColor();
}

void HexColorView::handleTouchEvent(const QPoint &point) {
    const auto takes = [this, &point](QWidget *area) {
        return m_focusView == area || (!m_focusView && area->geometry().contains(point));
    };
    QWidget *area = nullptr;
    if (takes(m_hueImage))
        area = m_hueImage;
    else if (takes(m_brightnessView))
        area = m_brightnessView;
    else if (takes(m_saturationView))
        area = m_saturationView;
    if (!area)
        return;
    const QRect frame = area->geometry();
    const QPoint clamped(std::clamp(point.x(), frame.x(), frame.x() + frame.width() - 1),
                         std::clamp(point.y(), frame.y(), frame.y() + frame.height() - 1));
    m_focusView = area;
    if (area == m_hueImage) {
        m_colorBubble->move(clamped.x() - m_colorBubble->width() / 2,
                            clamped.y() - m_colorBubble->height() / 2);
        updateHueWithMovement(clamped);
    } else if (area == m_brightnessView) {
        m_brightnessIndicator->move(clamped.x() - m_brightnessIndicator->width() / 2,
                                    frame.center().y() - m_brightnessIndicator->height() / 2);
        updateBrightnessWithMovement(clamped);
    } else {
        m_saturationIndicator->move(clamped.x() - m_saturationIndicator->width() / 2,
                                    frame.center().y() - m_saturationIndicator->height() / 2);
        updateSaturationWithMovement(clamped);
    }
}

void HexColorView::updateHueWithMovement(const QPoint &point) {
    const QRect map = m_hueImage->geometry();
    m_hue = double(point.x() - map.x()) / map.width();
    m_saturation = 1.0 - double(point.y() - map.y()) / map.height();
    m_colorBubble->setBackgroundColor(hsb(m_hue, m_saturation, 1));
    updateIndicatorsColor();
    setColor(currentHSBColor());
}

void HexColorView::updateBrightnessWithMovement(const QPoint &point) {
    const QRect bar = m_brightnessView->geometry();
    m_brightness = 1.0 - double(point.x() - bar.x()) / bar.width();
    setColor(currentHSBColor());
}

void HexColorView::updateSaturationWithMovement(const QPoint &point) {
    const QRect bar = m_saturationView->geometry();
    m_saturation = 1.0 - double(point.x() - bar.x()) / bar.width();
    setColor(currentHSBColor());
}

void HexColorView::endTouch() {
    m_focusView = nullptr;
}

void HexColorView::mousePressEvent(QMouseEvent *event) {
    handleTouchEvent(event->position().toPoint());
}

void HexColorView::mouseMoveEvent(QMouseEvent *event) {
    if (event->buttons() & Qt::LeftButton)
        handleTouchEvent(event->position().toPoint());
}

void HexColorView::mouseReleaseEvent(QMouseEvent *event) {
    Q_UNUSED(event);
    endTouch();
}

void HexColorView::textFieldChanged() {
    const QString text = m_rgbTextField->text().trimmed();
    if (text.size() != 6)
        return;
    const QColor color = ColorAdditions::colorWithHexString(text);
    if (color.isValid())
        setColor(color);
}

} // namespace settings
