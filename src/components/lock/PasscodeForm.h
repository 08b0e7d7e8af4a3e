#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace platform {
class ViewController;
}

namespace lock {

// What the lock's passcode screens show, laid out in their view: a prompt, the field the passcode
// is typed in (its characters hidden), a line for what went wrong (hidden until there is
// something to say) and the buttons Cancel, which Escape presses, and doneTitle, which Return
// presses.
struct PasscodeForm {
    QLabel *prompt = nullptr;
    QLineEdit *field = nullptr;
    QLabel *error = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *doneButton = nullptr;

    static PasscodeForm build(QWidget *view, const QString &prompt, const QString &doneTitle);
    // Closes a passcode screen: the navigation controller it was presented in, else the screen.
    static void dismissScreen(platform::ViewController *screen);
};

} // namespace lock
