#include "components/lock/CreatePasscodeViewController.h"

#include "components/lock/LockComponent.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lock {

CreatePasscodeViewController::CreatePasscodeViewController(LockComponent &component,
                                                           QObject *parent)
    : platform::ViewController(parent)
    , m_component(component) {
    setTitle(tr("Set Passcode"));
}

void CreatePasscodeViewController::loadView() {
    auto *view = new QWidget();
    view->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(14);
    m_prompt = new QLabel(tr("Enter a new passcode"), view);
    m_prompt->setAlignment(Qt::AlignCenter);
    m_field = new QLineEdit(view);
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setMaximumWidth(280);
    m_error = new QLabel(view);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setVisible(false);
    auto *buttons = new QHBoxLayout();
    auto *cancelButton = new QPushButton(tr("Cancel"), view);
    auto *nextButton = new QPushButton(tr("Next"), view);
    nextButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(nextButton);
    buttons->addStretch(1);
    layout->addStretch(1);
    layout->addWidget(m_prompt);
    layout->addWidget(m_field, 0, Qt::AlignHCenter);
    layout->addWidget(m_error);
    layout->addLayout(buttons);
    layout->addStretch(2);
    connect(m_field, &QLineEdit::returnPressed, this, &CreatePasscodeViewController::submit);
    connect(nextButton, &QPushButton::clicked, this, &CreatePasscodeViewController::submit);
    connect(cancelButton, &QPushButton::clicked, this, &CreatePasscodeViewController::cancel);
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
    if (!m_component.setPasscode(typed, &error)) {
        startOver(tr("The passcode could not be stored: %1").arg(error.description()));
        return;
    }
    m_firstEntry.clear();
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
    if (m_field)
        m_field->clear();
    finish();
}

void CreatePasscodeViewController::finish() {
    auto *navigation = qobject_cast<platform::ViewController *>(parent());
    platform::ViewController *presented = navigation ? navigation : this;
    if (presented->presentingViewController())
        presented->dismissViewController(true);
}

} // namespace lock
