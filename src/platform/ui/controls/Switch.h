#pragma once

#include <QAbstractButton>
#include <QColor>

namespace platform {

// An on/off switch: a rounded track with a sliding knob. Clicking it, pressing Space, Return or
// Enter while it has the focus (as on a settings row, which the switch stands for) or a screen
// reader's toggle action flips it and emits valueChanged (setOn() from code emits nothing). Up and
// Down go to what holds it (a settings row moves the keyboard to the next row).
class Switch : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int Width = 51;
    static constexpr int Height = 31;

    explicit Switch(QWidget *parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on);

    QSize sizeHint() const override { return {Width, Height}; }
    void setOnTintColor(const QColor &color);

Q_SIGNALS:
    void valueChanged(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QColor m_onTint{52, 199, 89};
};

} // namespace platform
