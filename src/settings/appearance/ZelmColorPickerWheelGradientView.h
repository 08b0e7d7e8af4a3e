#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QWidget>

#include <optional>

namespace settings {

// A bar filled with a left-to-right gradient from color1 to color2, both drawn opaque.
class ZelmColorPickerWheelGradientView : public QWidget {
    Q_OBJECT

public:
    explicit ZelmColorPickerWheelGradientView(QWidget *parent = nullptr);

    QColor color1() const { return m_color1; }
    QColor color2() const { return m_color2; }
    void setColor1(const QColor &color);
    void setColor2(const QColor &color);
    // The gradient in use; none until both colours are set.
    const std::optional<QLinearGradient> &gradient() const { return m_gradient; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupGradient();

    QColor m_color1;
    QColor m_color2;
    std::optional<QLinearGradient> m_gradient;
};

} // namespace settings
