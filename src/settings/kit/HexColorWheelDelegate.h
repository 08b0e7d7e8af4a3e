#pragma once

#include <QColor>

namespace platform {
class ViewController;
}

// What the colour wheel tells the row that opened it, at every change while the user picks.
class HexColorWheelDelegate {
public:
    virtual ~HexColorWheelDelegate() = default;
    virtual void colorPicker(platform::ViewController *picker, const QColor &color,
                             int userTag) = 0;
};
