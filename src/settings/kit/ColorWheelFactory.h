#pragma once

#include <QColor>
#include <QString>

#include <functional>

class HexColorWheelDelegate;

namespace platform {
class ViewController;
}

// How a colour row opens the colour wheel screen. The wheel registers its maker once (before the
// settings are shown); a colour row asks for one screen per tap.
struct ColorWheelRequest {
    QColor hexColor;
    int userTag = 0;
    int colorTag = 1;
    HexColorWheelDelegate *delegate = nullptr;
    QString title;
};

namespace ColorWheelFactory {

using Maker = std::function<platform::ViewController *(const ColorWheelRequest &request)>;

void setMaker(Maker maker);
// A new wheel screen for the request, or null when no wheel is registered.
platform::ViewController *make(const ColorWheelRequest &request);

} // namespace ColorWheelFactory
