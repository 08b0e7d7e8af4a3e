#include "components/lock/ConfirmPasscodeViewController.h"

#include "components/lock/LockComponent.h"
#include "components/lock/PasscodeAttempts.h"
#include "components/lock/PasscodeForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lock {

ConfirmPasscodeViewController::ConfirmPasscodeViewController(LockComponent &component,
                                                             std::function<void()> onConfirmed,
                                                             QObject *parent)
    : platform::ViewController(parent)
    , m_component(component)
    , m_onConfirmed(std::move(onConfirmed)) {
    setTitle(tr("Enter Passcode"));
}

void ConfirmPasscodeViewController::loadView() {
    auto *view = new QWidget();
    const PasscodeForm form = PasscodeForm::build(view, tr("Enter your passcode"), tr("Done"));
    m_field = form.field;
    m_field->setAccessibleName(tr("Passcode"));
    m_error = form.error;
    connect(m_field, &QLineEdit::returnPressed, this, &ConfirmPasscodeViewController::submit);
    connect(form.doneButton, &QPushButton::clicked, this, &ConfirmPasscodeViewController::submit);
    connect(form.cancelButton, &QPushButton::clicked, this, &ConfirmPasscodeViewController::cancel);
    setView(view);
    m_field->setFocus(Qt::OtherFocusReason);
}

void ConfirmPasscodeViewController::submit() {
    view();
    const QString typed = m_field->text();
    m_field->clear();
    switch (m_component.checkPasscode(typed)) {
    case LockComponent::PasscodeCheck::Accepted: {
        const std::function<void()> confirmed = std::move(m_onConfirmed);
        finish();
        if (confirmed)
            confirmed();
        return;
    }
    case LockComponent::PasscodeCheck::Rejected:
        m_error->setText(m_component.retryWaitMs() > 0
                             ? PasscodeAttempts::waitMessage(m_component.retryWaitMs())
                             : tr("Wrong passcode. Try again."));
        break;
    case LockComponent::PasscodeCheck::MustWait:
        m_error->setText(PasscodeAttempts::waitMessage(m_component.retryWaitMs()));
        break;
    case LockComponent::PasscodeCheck::LimitReached:
        m_error->setText(tr("Too many wrong passcodes."));
        break;
    case LockComponent::PasscodeCheck::CannotCheck:
        m_error->setText(m_component.lastRead().reason());
        m_component.lastRead().seekAccess(this, m_component.configuration().keychainService,
                                          m_component.configuration().keychainAccount, true);
        break;
    case LockComponent::PasscodeCheck::NoPasscode:
        // Nothing is stored any more: there is nothing to confirm.
        cancel();
        return;
    }
    m_error->setVisible(true);
}

void ConfirmPasscodeViewController::cancel() {
    m_onConfirmed = {};
    if (m_field)
        m_field->clear();
    finish();
}

void ConfirmPasscodeViewController::finish() {
    PasscodeForm::dismissScreen(this);
}

} // namespace lock
