#include "components/lock/LockSplashViewController.h"

#include "components/lock/PasscodeAttempts.h"
#include "platform/KeychainAccess.h"
#include "platform/ui/AnnouncementLabel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lock {

LockSplashViewController::LockSplashViewController(const QString &layoutName, QObject *parent)
    : platform::ViewController(parent)
    , m_layoutName(layoutName) {}

void LockSplashViewController::loadView() {
    auto *view = new QWidget();
    view->setObjectName(m_layoutName);
    view->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(14);

    auto *name = new QLabel(QApplication::applicationName(), view);
    QFont nameFont = name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 2);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    m_message = new QLabel(tr("Locked"), view);
    m_message->setAlignment(Qt::AlignCenter);
    m_problem = new platform::AnnouncementLabel(view);
    m_problem->setAlignment(Qt::AlignCenter);

    const bool face = m_layoutName.contains(QLatin1String("Face"));
    m_biometricsButton =
        new QPushButton(face ? tr("Unlock with Face ID") : tr("Unlock with Touch ID"), view);
    m_passcodeButton = new QPushButton(tr("Enter Passcode"), view);

    m_entry = new QWidget(view);
    auto *entryLayout = new QVBoxLayout(m_entry);
    entryLayout->setContentsMargins(0, 0, 0, 0);
    m_field = new QLineEdit(m_entry);
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setPlaceholderText(tr("Passcode"));
    m_field->setMaximumWidth(280);
    entryLayout->addWidget(m_field, 0, Qt::AlignHCenter);
    m_entry->setVisible(false);

    layout->addStretch(1);
    layout->addWidget(name);
    layout->addWidget(m_message);
    layout->addWidget(m_problem);
    layout->addWidget(m_biometricsButton, 0, Qt::AlignHCenter);
    layout->addWidget(m_passcodeButton, 0, Qt::AlignHCenter);
    layout->addWidget(m_entry);
    layout->addStretch(2);

    connect(m_biometricsButton, &QPushButton::clicked, this,
            &LockSplashViewController::showBiometrics);
    connect(m_passcodeButton, &QPushButton::clicked, this, [this]() { showPasscode(true); });
    connect(m_field, &QLineEdit::returnPressed, this, &LockSplashViewController::submitPasscode);
    connect(&platform::KeychainAccess::shared(), &platform::KeychainAccess::changed, this,
            &LockSplashViewController::readAgain);
    m_waitTimer = new QTimer(this);
    m_waitTimer->setInterval(1000);
    connect(m_waitTimer, &QTimer::timeout, this, &LockSplashViewController::updateWait);
    setView(view);
    updateWait();
    // Read as the lock comes: whether the passcode can be checked now.
    LockComponent::shared().isPasscodeSet();
    const StoredPasscode &stored = LockComponent::shared().lastRead();
    if (stored.isUnreadable()) {
        showProblem(stored.reason());
        const LockConfiguration &configuration = LockComponent::shared().configuration();
        stored.seekAccess(this, configuration.keychainService, configuration.keychainAccount, true);
    }
}

QLabel *LockSplashViewController::problemLabel() {
    view();
    return m_problem;
}

void LockSplashViewController::showProblem(const QString &text) {
    m_keychainProblemShown = true;
    if (m_problem->text() != text || m_problem->isHidden())
        m_problem->announce(text);
}

void LockSplashViewController::readAgain() {
    if (m_finished || !isViewLoaded())
        return;
    LockComponent &component = LockComponent::shared();
    const bool locks = component.isPasscodeSet();
    const StoredPasscode &stored = component.lastRead();
    const LockConfiguration &configuration = component.configuration();
    stored.seekAccess(this, configuration.keychainService, configuration.keychainAccount, false);
    if (!locks) {
        finish(true, UnlockKind::Passcode);
        return;
    }
    if (stored.isUnreadable()) {
        showProblem(stored.reason());
    } else if (m_keychainProblemShown) {
        m_keychainProblemShown = false;
        m_problem->announce(QString());
    }
}

QPushButton *LockSplashViewController::biometricsButton() {
    view();
    return m_biometricsButton;
}

QPushButton *LockSplashViewController::passcodeButton() {
    view();
    return m_passcodeButton;
}

QLineEdit *LockSplashViewController::passcodeField() {
    view();
    return m_field;
}

QLabel *LockSplashViewController::messageLabel() {
    view();
    return m_message;
}

bool LockSplashViewController::isPasscodeEntryShown() const {
    return m_entry && !m_entry->isHidden();
}

void LockSplashViewController::showBiometrics() {
    if (m_finished)
        return;
    QPointer<LockSplashViewController> guard(this);
    LockComponent::shared().evaluateBiometrics([guard](bool success) {
        if (!guard)
            return;
        if (success)
            guard->finish(true, UnlockKind::Biometrics);
        else
            guard->showPasscode(true);
    });
}

void LockSplashViewController::showPasscode(bool animated) {
    Q_UNUSED(animated);
    view();
    if (LockComponent::shared().attemptsExhausted())
        return;
    m_entry->setVisible(true);
    m_field->setFocus(Qt::OtherFocusReason);
    updateWait();
}

void LockSplashViewController::updateWait() {
    const qint64 waitMs = m_finished ? 0 : LockComponent::shared().retryWaitMs();
    m_field->setReadOnly(waitMs > 0);
    if (waitMs > 0) {
        m_field->clear();
        m_message->setText(PasscodeAttempts::waitMessage(waitMs));
        if (!m_waitTimer->isActive())
            m_waitTimer->start();
        return;
    }
    if (m_waitTimer->isActive()) {
        m_waitTimer->stop();
        m_message->setText(tr("Locked"));
    }
}

void LockSplashViewController::submitPasscode() {
    view();
    if (m_finished || m_field->text().isEmpty())
        return;
    const QString typed = m_field->text();
    m_field->clear();
    LockComponent &component = LockComponent::shared();
    switch (component.checkPasscode(typed)) {
    case LockComponent::PasscodeCheck::Accepted:
    case LockComponent::PasscodeCheck::NoPasscode:
        finish(true, UnlockKind::Passcode);
        return;
    case LockComponent::PasscodeCheck::CannotCheck: {
        // Asked again at each try: the keyring's prompt may have been cancelled.
        const LockConfiguration &configuration = component.configuration();
        component.lastRead().seekAccess(this, configuration.keychainService,
                                        configuration.keychainAccount, true);
        m_keychainProblemShown = true;
        m_problem->announce(component.lastRead().reason());
        return;
    }
    case LockComponent::PasscodeCheck::Rejected:
        m_keychainProblemShown = false;
        m_problem->announce(tr("Wrong passcode"));
        QApplication::beep();
        updateWait();
        return;
    case LockComponent::PasscodeCheck::MustWait:
        updateWait();
        return;
    case LockComponent::PasscodeCheck::LimitReached:
        m_problem->announce(tr("Too many wrong passcodes"));
        m_entry->setVisible(false);
        m_passcodeButton->setEnabled(false);
        finish(false, UnlockKind::Passcode);
        return;
    }
}

void LockSplashViewController::finish(bool success, UnlockKind kind) {
    if (success)
        m_finished = true;
    const FinishHandler handler = m_finish;
    QPointer<LockSplashViewController> guard(this);
    if (handler)
        handler(success, kind);
    if (success && guard && guard->presentingViewController())
        guard->dismissViewController(true);
}

} // namespace lock
