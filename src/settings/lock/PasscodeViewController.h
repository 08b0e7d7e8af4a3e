#pragma once

#include "shell/PasscodeScreen.h"

#include <QString>

#include <array>
#include <functional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace platform {
class AnnouncementLabel;
class Error;
} // namespace platform

namespace settings {

// The application's own four-box passcode screen: state 0 asks for the passcode to unlock,
// state 1 chooses a new one and state 2 confirms it; state 3 asks for the passcode before the
// settings clear or replace it. The characters are typed into a hidden field; each box shows "*"
// for one character. As the lock (state 0) the screen keeps every key to itself (Tab, Escape,
// shortcuts); in the settings (states 1 to 3) Tab reaches Cancel and the settings' Back, and
// Escape cancels, as in a desktop dialog. After repeated wrong passcodes it takes nothing until
// the wait is over. A wrong
// passcode (or a confirmation that does not match) shakes the boxes, sounds the desktop's bell
// and says so below them, in a line a screen reader reads out as it appears; the hidden field,
// which a screen reader follows, describes it too. The characters typed are kept by the screen,
// never in the field, which a screen reader sees as an empty password field: no client is told
// what was typed. While the stored passcode cannot be read (a locked keyring, no Secret Service
// yet) the screen stays, says why in that line, asks the keyring to unlock, and reads again
// whenever the keychain may answer differently; a passcode found gone lets the lock go. A new
// passcode the keyring cannot take yet is waited for on the confirm screen, which says why and
// takes no keys, and goes back once the passcode is stored and read back (Cancel withdraws it).
class PasscodeViewController : public shell::PasscodeScreen {
    Q_OBJECT

public:
    enum ViewState { EnterState = 0, SetState = 1, ConfirmState = 2, CheckState = 3 };
    static constexpr int PasscodeLength = 4;
    // The pause between the fourth character and its check, in milliseconds.
    static constexpr int FourthInputDelay = 300;

    explicit PasscodeViewController(QObject *parent = nullptr);
    ~PasscodeViewController() override;

    int viewState() const { return m_viewState; }
    // Whether a fourth character waits for its check (no key is taken meanwhile).
    bool isCheckPending() const { return m_checkPending; }
    // Whether the new passcode waits for the keyring to store it.
    bool isWaitingToStore() const { return m_waitingToStore; }
    void setViewState(int state) override;
    QWidget *hiddenTextField() override;

    QLineEdit *passcodeTextField(int index);
    QLabel *descriptionLabel();
    QLabel *descriptionLabel2();
    QPushButton *cancelButton();
    // The characters typed so far (held here, never in the field).
    int typedLength() const { return int(m_typed.size()); }

    // The hidden field's change test: the range being replaced (location and length, in UTF-16
    // units of the field's text) and the replacement. Returns whether the field takes the change.
    bool shouldChangeCharacters(int location, int length, const QString &replacement);

    // "Cancel": clears the boxes and closes the presentation the screen is in (in state 3 it only
    // goes back).
    void close();

    // State 3: what runs once the right passcode was typed, before the screen goes back.
    void setOnPasscodeChecked(std::function<void()> action) { m_onChecked = std::move(action); }

    void viewWillDisappear(bool animated) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyViewState();
    bool asksForPasscode() const;
    // Shows how long the next attempt has to wait, or the state's own text once it may come.
    void updateWait();
    bool waiting() const;
    void goBack();
    void setBoxes(int filled);
    void onFourthInput(const QString &character);
    void appendToHiddenField(const QString &character);
    void checkPasscode();
    void showConfirm();
    void checkConfirm();
    // After the new passcode was stored or not: back to the settings, with an alert when it was
    // not.
    void endSetting(bool stored, const platform::Error &error);
    void waitToStore(const platform::Error &why);
    void storingAnswered();
    void clearTextFields();
    void setHiddenText(const QString &text);
    bool handleKey(QKeyEvent *event);
    // Shows (or, with an empty text, takes away) what went wrong with the last passcode typed.
    void tellWhatWentWrong(const QString &text);
    // Reads the stored passcode again where the screen asks for it, and says whether it can be
    // checked; lets the lock go when none is stored any more.
    void readAgain();
    void showWhyNoCheck(bool askToUnlock);
    void passcodeGone();
    // The lock goes (state 0) or the screen goes back (state 3), running what waited for the
    // passcode only when it matched.
    void finishCheck(bool matched);

    int m_viewState = EnterState;
    QString m_theNewPasscode;
    std::array<QLineEdit *, PasscodeLength> m_boxes{};
    QWidget *m_boxRow = nullptr;
    QLineEdit *m_hiddenTextField = nullptr;
    QString m_typed;
    // The line below the boxes says why the passcode cannot be checked.
    bool m_showsWhyNoCheck = false;
    QLabel *m_descriptionLabel = nullptr;
    platform::AnnouncementLabel *m_descriptionLabel2 = nullptr;
    QPushButton *m_cancelButton = nullptr;
    bool m_checkPending = false;
    bool m_waitingToStore = false;
    QTimer *m_waitTimer = nullptr;
    std::function<void()> m_onChecked;
};

} // namespace settings
