#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

// A stepper for a number between a minimum and a maximum: the value, written by its formatter
// and followed by its units, over a minus and a plus button that step it down and up. A step
// from the buttons, the arrow keys or the mouse wheel emits valueChanged; setValue() emits
// nothing. The keyboard steps it as a whole (its buttons take no focus), so it is ringed, as a
// whole, while it has it. A screen reader reads it as a spin button (UpDownControlAccessible).
class UpDownControl : public QWidget {
    Q_OBJECT

public:
    using ValueFormatter = std::function<QString(double)>;

    explicit UpDownControl(QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    double stepValue() const { return m_step; }
    void setStepValue(double step);
    double minimumAllowedValue() const { return m_minimum; }
    void setMinimumAllowedValue(double minimum);
    double maximumAllowedValue() const { return m_maximum; }
    void setMaximumAllowedValue(double maximum);
    // Writes the value for display; none: the locale's shortest form.
    void setValueFormatter(ValueFormatter formatter);
    QString units() const { return m_units; }
    void setUnits(const QString &units);

    // The text shown for the current value.
    QString valueText() const;

    // Steps once up (or down) as the plus (minus) button does.
    void stepUp();
    void stepDown();
    // Changes the value as a step does (kept within the limits, told by valueChanged); a screen
    // reader sets it so.
    void changeValue(double value);

Q_SIGNALS:
    void valueChanged(double value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    // Tells a screen reader the value shown.
    void announceValue();

    double m_value = 0;
    double m_step = 1;
    double m_minimum = 0;
    double m_maximum = 100;
    ValueFormatter m_formatter;
    QString m_units;
    QLabel *m_label;
    QToolButton *m_down;
    QToolButton *m_up;
};
