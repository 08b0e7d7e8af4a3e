#pragma once

#include "platform/ui/ViewController.h"

class QWidget;

namespace shell {

// The application's own passcode screen.
class PasscodeScreen : public platform::ViewController {
    Q_OBJECT

public:
    using platform::ViewController::ViewController;

    // Presented over a window, the passcode screen is its lock.
    bool locksWindow() const override { return true; }
    // 0 asks for the passcode.
    virtual void setViewState(int state) = 0;
    // The field that takes the typed characters; it needs the keyboard focus.
    virtual QWidget *hiddenTextField() = 0;
};

} // namespace shell
