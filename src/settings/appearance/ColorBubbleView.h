#pragma once

#include <QColor>
#include <QWidget>

namespace settings {

// The round marker on the hue map, filled with the colour under it at full brightness.
class ColorBubbleView : public QWidget {
    Q_OBJECT

public:
    static constexpr int Diameter = 38;

    explicit ColorBubbleView(QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background;
};

} // namespace settings
