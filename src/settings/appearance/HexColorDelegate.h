#pragma once

#include <QString>

namespace settings {

// What the colour wheel view tells its screen: the current colour as six upper-case hexadecimal
// digits (red, green, blue), at every change.
class HexColorDelegate {
public:
    virtual ~HexColorDelegate() = default;
    virtual void callSelectedColorWithTag(const QString &hex) = 0;
};

} // namespace settings
