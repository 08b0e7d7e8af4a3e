#pragma once

#include <QWidget>

namespace settings {

// The marker on a colour bar: a small arrow above and below the bar's position, with a faint
// shadow.
class ColorPickerIndicatorView : public QWidget {
    Q_OBJECT

public:
    static constexpr int IndicatorWidth = 16;
    static constexpr int IndicatorHeight = 48;

    explicit ColorPickerIndicatorView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace settings
