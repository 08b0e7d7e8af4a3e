#pragma once

#include <QSlider>

namespace platform {

// A horizontal slider over a range of real numbers. It reports every step while it is dragged;
// setting the value from code emits nothing.
class Slider : public QSlider {
    Q_OBJECT

public:
    explicit Slider(QWidget *parent = nullptr);

    float minimumValue() const { return m_minimum; }
    float maximumValue() const { return m_maximum; }
    void setRange(float minimum, float maximum);
    float value() const;
    void setValue(float value);

Q_SIGNALS:
    void realValueChanged(float value);

private:
    static constexpr int Steps = 1000;
    float m_minimum = 0;
    float m_maximum = 1;
};

} // namespace platform
