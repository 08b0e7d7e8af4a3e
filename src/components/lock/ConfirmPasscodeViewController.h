#pragma once

#include "platform/ui/ViewController.h"

#include <functional>

class QLabel;
class QLineEdit;

namespace lock {

class LockComponent;

// Asks for the lock's current passcode before a change that needs it (deleting the passcode):
// the right passcode dismisses the screen's navigation controller and runs the confirmed action;
// a wrong one counts against the attempt limit like one typed on the splash screen, and the
// screen stays. Cancel leaves everything as it was.
class ConfirmPasscodeViewController : public platform::ViewController {
    Q_OBJECT

public:
    ConfirmPasscodeViewController(LockComponent &component, std::function<void()> onConfirmed,
                                  QObject *parent = nullptr);

    QLineEdit *passcodeField() const { return m_field; }
    QLabel *errorLabel() const { return m_error; }

    // Return in the field: the typed passcode is checked.
    void submit();
    void cancel();

protected:
    void loadView() override;

private:
    void finish();

    LockComponent &m_component;
    std::function<void()> m_onConfirmed;
    QLabel *m_error = nullptr;
    QLineEdit *m_field = nullptr;
};

} // namespace lock
