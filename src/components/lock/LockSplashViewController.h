#pragma once

#include "components/lock/LockComponent.h"
#include "platform/ui/ViewController.h"

#include <functional>

class QLabel;
class QLineEdit;
class QTimer;

namespace platform {
class AnnouncementLabel;
}
class QPushButton;
class QWidget;

namespace lock {

// The screen shown over the application while it is locked. The program subclasses it to choose
// its layout, show or hide the biometrics button and react to the end of the unlock. A successful
// unlock dismisses the screen; a used-up attempt limit leaves it up with the passcode entry
// closed. While the passcode cannot be read it stays up, says why in its message line (which a
// screen reader reads out, like a wrong passcode), asks the keyring to unlock and reads again
// whenever the keychain may answer differently; a passcode found gone lets it go. After too many
// wrong passcodes it takes none until the component's wait is over, and says how long is left.
class LockSplashViewController : public platform::ViewController {
    Q_OBJECT

public:
    using FinishHandler = std::function<void(bool success, UnlockKind kind)>;

    // layoutName picks the layout: a name containing "Face" labels the biometrics button for
    // face recognition, any other for a fingerprint.
    explicit LockSplashViewController(const QString &layoutName, QObject *parent = nullptr);

    QString layoutName() const { return m_layoutName; }
    // The splash is the lock of the window it is presented over.
    bool locksWindow() const override { return true; }
    void setFinishHandler(FinishHandler handler) { m_finish = std::move(handler); }

    // The biometrics prompt; a failed or refused prompt opens the passcode entry.
    void showBiometrics();
    // Opens the passcode entry and gives it the keyboard.
    void showPasscode(bool animated);

    QPushButton *biometricsButton();
    QPushButton *passcodeButton();
    QLineEdit *passcodeField();
    QLabel *messageLabel();
    // What went wrong with the last passcode, or why none can be checked (hidden when nothing).
    QLabel *problemLabel();
    bool isPasscodeEntryShown() const;

    // The typed passcode is checked (Return in the field).
    void submitPasscode();

protected:
    void loadView() override;

private:
    void finish(bool success, UnlockKind kind);
    // Reads the passcode again and shows what can be done with it.
    void readAgain();
    void showProblem(const QString &text);
    // Shows how long the next passcode has to wait after too many wrong ones, taking none
    // meanwhile; once the wait is over the entry takes passcodes again.
    void updateWait();

    QString m_layoutName;
    FinishHandler m_finish;
    QPushButton *m_biometricsButton = nullptr;
    QPushButton *m_passcodeButton = nullptr;
    QWidget *m_entry = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_message = nullptr;
    platform::AnnouncementLabel *m_problem = nullptr;
    // Ticks while the next passcode has to wait.
    QTimer *m_waitTimer = nullptr;
    bool m_finished = false;
    // The problem line says why the passcode cannot be checked (it goes once it can be).
    bool m_keychainProblemShown = false;
};

} // namespace lock
