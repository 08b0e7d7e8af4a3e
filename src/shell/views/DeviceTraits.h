#pragma once

namespace shell {

// The device and window facts that the view layouts branch on.
struct DeviceTraits {
    bool isPad = true;             // else a phone
    bool notchedPhone = false;     // a phone with a notched screen
    bool landscape = true;         // held sideways
    bool windowFillsScreen = true; // on the desktop: a window at least 768 points wide
    // A pad with Face ID and a large screen, whose content keeps clear of the rounded corners.
    bool faceIdLargePad = false;

    bool isPhone() const { return !isPad; }
    bool notchedPortrait() const { return isPhone() && notchedPhone && !landscape; }
    bool notchedLandscape() const { return isPhone() && notchedPhone && landscape; }
    bool fullScreenPad() const { return isPad && windowFillsScreen; }
};

} // namespace shell
