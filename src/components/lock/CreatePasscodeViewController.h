#pragma once

#include "platform/ui/ViewController.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Error;
}

namespace lock {

class LockComponent;

// The lock's create-passcode screen: the new passcode is typed twice; when both agree it is
// stored with the component and the screen's navigation controller is dismissed once it reads
// back as written. A passcode the keyring cannot take yet is waited for: the screen says why and
// takes nothing meanwhile; Cancel withdraws it.
class CreatePasscodeViewController : public platform::ViewController {
    Q_OBJECT

public:
    static constexpr int MinimumLength = 4;

    explicit CreatePasscodeViewController(LockComponent &component, QObject *parent = nullptr);

    QLineEdit *passcodeField() const { return m_field; }
    QLabel *promptLabel() const { return m_prompt; }
    QLabel *errorLabel() const { return m_error; }
    bool isConfirming() const { return !m_firstEntry.isNull(); }
    // Whether the new passcode waits for the keyring to store it.
    bool isWaitingToStore() const { return m_waitingToStore; }

    // Return in the field: the first entry, or the confirmation.
    void submit();
    void cancel();

protected:
    void loadView() override;

private:
    void startOver(const QString &problem);
    void waitToStore(const platform::Error &why);
    void storingAnswered();
    void endSetting(bool stored, const platform::Error &error);
    void finish();

    LockComponent &m_component;
    QString m_firstEntry;
    QLabel *m_prompt = nullptr;
    QLabel *m_error = nullptr;
    QLineEdit *m_field = nullptr;
    bool m_waitingToStore = false;
};

} // namespace lock
