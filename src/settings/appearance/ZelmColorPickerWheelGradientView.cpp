#include "settings/appearance/ZelmColorPickerWheelGradientView.h"

#include <QPainter>

namespace settings {

namespace {

QColor opaque(const QColor &color) {
    QColor rgb = color.toRgb();
    rgb.setAlphaF(1.0);
    return rgb;
}

} // namespace

ZelmColorPickerWheelGradientView::ZelmColorPickerWheelGradientView(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ZelmColorPickerWheelGradientView::setColor1(const QColor &color) {
    if (color == m_color1 && color.spec() == m_color1.spec())
        return;
    m_color1 = color;
    setupGradient();
    update();
}

void ZelmColorPickerWheelGradientView::setColor2(const QColor &color) {
    if (color == m_color2 && color.spec() == m_color2.spec())
        return;
    m_color2 = color;
    setupGradient();
    update();
}

void ZelmColorPickerWheelGradientView::setupGradient() {
    m_gradient.reset();
    if (!m_color1.isValid() || !m_color2.isValid())
        return;
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), 0));
    gradient.setColorAt(0, opaque(m_color1));
    gradient.setColorAt(1, opaque(m_color2));
    gradient.setSpread(QGradient::PadSpread);
    m_gradient = gradient;
}

void ZelmColorPickerWheelGradientView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    setupGradient();
}

void ZelmColorPickerWheelGradientView::paintEvent(QPaintEvent *event) {
    Q_UNUSED(event);
    QPainter painter(this);
    const QRect bounds(0, 0, width(), height());
    painter.setClipRect(bounds);
    if (m_gradient)
        painter.fillRect(bounds, *m_gradient);
    else
        painter.fillRect(bounds, palette().color(QPalette::Base));
    // The thin grey border of the bar.
    painter.setPen(QColor(0, 0, 0, 26));
    painter.drawRect(bounds.adjusted(0, 0, -1, -1));
}

} // namespace settings
