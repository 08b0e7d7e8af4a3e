#include "components/lock/CreatePasscodeViewController.h"

#include "components/lock/LockComponent.h"
#include "components/lock/PasscodeForm.h"
#include "platform/KeychainAccess.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <utility>

namespace lock {

CreatePasscodeViewController::CreatePasscodeViewController(LockComponent &component,
                                                           QObject *parent)
    : platform::ViewController(parent)
    , m_component(component) {
    setTitle(tr("Set Passcode"));
}

void CreatePasscodeViewController::loadView() {
    auto *view = new QWidget();
    const PasscodeForm form = PasscodeForm::build(view, tr("Enter a new passcode"), tr("Next"));
    m_prompt = form.prompt;
    m_field = form.field;
    m_error = form.error;
    m_field->setAccessibleName(tr("New Passcode"));
    connect(m_field, &QLineEdit::returnPressed, this, &CreatePasscodeViewController::submit);
    connect(form.doneButton, &QPushButton::clicked, this, &CreatePasscodeViewController::submit);
    connect(form.cancelButton, &QPushButton::clicked, this, &CreatePasscodeViewController::cancel);
    setView(view);
    m_field->setFocus(Qt::OtherFocusReason);
}

void CreatePasscodeViewController::submit() {
    view();
    const QString typed = m_field->text();
    m_field->clear();
    if (!isConfirming()) {
        if (typed.size() < MinimumLength) {
            startOver(tr("A passcode has at least %n characters.", nullptr, MinimumLength));
            return;
        }
        m_firstEntry = typed;
        m_error->setVisible(false);
        m_prompt->setText(tr("Re-enter the new passcode"));
        return;
    }
    if (typed != m_firstEntry) {
        startOver(tr("The passcodes did not match. Try again."));
        return;
    }
    platform::Error error;
    const bool stored = m_component.setPasscode(typed, &error);
    m_firstEntry.clear();
    if (!stored && m_component.isStoringPasscode()) {
        waitToStore(error);
        return;
    }
    endSetting(stored, error);
}

void CreatePasscodeViewController::waitToStore(const platform::Error &why) {
    m_waitingToStore = true;
    m_field->setEnabled(false);
    m_error->setText(why.description());
    m_error->setVisible(true);
    connect(&platform::KeychainAccess::shared(), &platform::KeychainAccess::pendingWritesEnded,
            this, &CreatePasscodeViewController::storingAnswered, Qt::UniqueConnection);
}

void CreatePasscodeViewController::storingAnswered() {
    if (!m_waitingToStore)
        return;
    platform::Error error;
    const std::optional<bool> stored = m_component.storingEnded(&error);
    if (!stored)
        return;
    m_waitingToStore = false;
    m_field->setEnabled(true);
    m_field->setFocus(Qt::OtherFocusReason);
    endSetting(*stored, error);
}

void CreatePasscodeViewController::endSetting(bool stored, const platform::Error &error) {
    if (!stored) {
        startOver(tr("The passcode could not be stored: %1").arg(error.description()));
        return;
    }
    finish();
}

void CreatePasscodeViewController::startOver(const QString &problem) {
    m_firstEntry = QString();
    m_prompt->setText(tr("Enter a new passcode"));
    m_error->setText(problem);
    m_error->setVisible(true);
}

void CreatePasscodeViewController::cancel() {
    m_firstEntry = QString();
    if (std::exchange(m_waitingToStore, false)) {
        // The passcode the keyring was to store is withdrawn: none is set.
        m_component.deletePasscode();
    }
    if (m_field)
        m_field->clear();
    finish();
}

void CreatePasscodeViewController::finish() {
    PasscodeForm::dismissScreen(this);
}

} // namespace lock
