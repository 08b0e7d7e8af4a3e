#include "settings/lock/PasscodeViewController.h"

#include "components/lock/PasscodeAttempts.h"
#include "platform/KeychainAccess.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/AnnouncementLabel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/controls/FlatButton.h"
#include "settings/lock/PasscodeManager.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/ShellKeys.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace settings {

namespace {

constexpr int BoxSize = 56;

bool isEditingShortcut(QKeyEvent *event) {
    return event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
           event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Undo) ||
           event->matches(QKeySequence::Redo) || event->matches(QKeySequence::SelectAll) ||
           event->matches(QKeySequence::Delete) || event->matches(QKeySequence::DeleteEndOfWord) ||
           event->matches(QKeySequence::DeleteStartOfWord);
}

// A press of Escape, or the question whether a shortcut may take it.
bool isEscape(const QEvent *event) {
    return (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
           static_cast<const QKeyEvent *>(event)->key() == Qt::Key_Escape;
}

} // namespace

PasscodeViewController::PasscodeViewController(QObject *parent)
    : shell::PasscodeScreen(parent) {}

PasscodeViewController::~PasscodeViewController() = default;

void PasscodeViewController::loadView() {
    auto *view = new QWidget();
    view->setObjectName(QStringLiteral("PasscodeViewController"));
    view->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(16);

    m_descriptionLabel = new QLabel(view);
    m_descriptionLabel->setAlignment(Qt::AlignCenter);
    QFont descriptionFont = m_descriptionLabel->font();
    descriptionFont.setPointSizeF(descriptionFont.pointSizeF() * 1.3);
    m_descriptionLabel->setFont(descriptionFont);

    m_boxRow = new QWidget(view);
    auto *boxes = new QHBoxLayout(m_boxRow);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(12);
    boxes->addStretch(1);
    int place = 0;
    for (QLineEdit *&box : m_boxes) {
        box = new QLineEdit(m_boxRow);
        // Read by a screen reader as a row of places, each showing whether it is filled.
        box->setAccessibleName(tr("Digit %1 of %2").arg(++place).arg(PasscodeLength));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        box->setAlignment(Qt::AlignCenter);
        box->setFixedSize(BoxSize, BoxSize);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont boxFont = box->font();
        boxFont.setPointSizeF(boxFont.pointSizeF() * 2);
        box->setFont(boxFont);
        boxes->addWidget(box);
    }
    boxes->addStretch(1);

    m_descriptionLabel2 = new platform::AnnouncementLabel(view);
    m_descriptionLabel2->setAlignment(Qt::AlignCenter);

    // Holds the keyboard focus (the characters typed are kept in m_typed); too small to be seen.
    m_hiddenTextField = new QLineEdit(view);
    m_hiddenTextField->setObjectName(QStringLiteral("hiddenTextField"));
    m_hiddenTextField->setAccessibleName(tr("Passcode"));
    m_hiddenTextField->setFixedSize(1, 1);
    m_hiddenTextField->setFrame(false);
    m_hiddenTextField->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: transparent; border: none; }"));
    m_hiddenTextField->setEchoMode(QLineEdit::NoEcho);
    m_hiddenTextField->setContextMenuPolicy(Qt::NoContextMenu);
    m_hiddenTextField->setDragEnabled(false);
    m_hiddenTextField->setAcceptDrops(false);
    m_hiddenTextField->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_hiddenTextField->installEventFilter(this);

    m_cancelButton = new platform::FlatButton(tr("Cancel"), view);
    connect(m_cancelButton, &QPushButton::clicked, this, &PasscodeViewController::close);
    // Escape on Cancel is Cancel's own key, as in the field: no shortcut of the screens around
    // takes it.
    m_cancelButton->installEventFilter(this);

    m_waitTimer = new QTimer(this);
    m_waitTimer->setInterval(1000);
    connect(m_waitTimer, &QTimer::timeout, this, &PasscodeViewController::updateWait);
    connect(&platform::KeychainAccess::shared(), &platform::KeychainAccess::changed, this,
            &PasscodeViewController::readAgain);
    connect(&platform::KeychainAccess::shared(), &platform::KeychainAccess::pendingWritesEnded,
            this, &PasscodeViewController::storingAnswered);

    layout->addStretch(1);
    layout->addWidget(m_descriptionLabel);
    layout->addWidget(m_boxRow);
    layout->addWidget(m_descriptionLabel2);
    layout->addWidget(m_hiddenTextField, 0, Qt::AlignHCenter);
    layout->addWidget(m_cancelButton, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    setView(view);
}

void PasscodeViewController::viewDidLoad() {
    m_descriptionLabel2->announce(QString());
    for (QLineEdit *box : m_boxes) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        box->setPalette(palette);
    }
    applyViewState();
    m_hiddenTextField->setFocus(Qt::OtherFocusReason);
    // The passcode read as the screen was asked for: whether it can be checked.
    if (asksForPasscode() && PasscodeManager::sharedPasscodeManager().lastRead().isUnreadable())
        showWhyNoCheck(true);
}

void PasscodeViewController::viewWillDisappear(bool animated) {
    Q_UNUSED(animated);
    if (m_hiddenTextField)
        m_hiddenTextField->clearFocus();
}

QWidget *PasscodeViewController::hiddenTextField() {
    view();
    return m_hiddenTextField;
}

QLineEdit *PasscodeViewController::passcodeTextField(int index) {
    view();
    return index >= 0 && index < PasscodeLength ? m_boxes[size_t(index)] : nullptr;
}

QLabel *PasscodeViewController::descriptionLabel() {
    view();
    return m_descriptionLabel;
}

QLabel *PasscodeViewController::descriptionLabel2() {
    view();
    return m_descriptionLabel2;
}

QPushButton *PasscodeViewController::cancelButton() {
    view();
    return m_cancelButton;
}

void PasscodeViewController::setViewState(int state) {
    m_viewState = state;
    if (isViewLoaded())
        applyViewState();
}

void PasscodeViewController::applyViewState() {
    switch (m_viewState) {
    case EnterState:
        setTitle(tr("Enter Passcode"));
        m_descriptionLabel->setText(tr("Please enter your passcode"));
        m_cancelButton->setVisible(false);
        break;
    case SetState:
        setTitle(tr("Set Passcode"));
        m_descriptionLabel->setText(tr("Enter a passcode"));
        m_cancelButton->setVisible(true);
        m_hiddenTextField->setFocus(Qt::OtherFocusReason);
        break;
    case ConfirmState:
        setTitle(tr("Set Passcode"));
        m_descriptionLabel->setText(tr("Re-enter your passcode"));
        m_cancelButton->setVisible(true);
        m_hiddenTextField->setFocus(Qt::OtherFocusReason);
        break;
    case CheckState:
        setTitle(tr("Enter Passcode"));
        m_descriptionLabel->setText(tr("Please enter your passcode"));
        m_cancelButton->setVisible(true);
        m_hiddenTextField->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
    updateWait();
}

bool PasscodeViewController::asksForPasscode() const {
    return m_viewState == EnterState || m_viewState == CheckState;
}

bool PasscodeViewController::waiting() const {
    return m_waitTimer && m_waitTimer->isActive();
}

void PasscodeViewController::updateWait() {
    const qint64 waitMs =
        asksForPasscode() ? PasscodeManager::sharedPasscodeManager().retryWaitMs() : 0;
    if (waitMs <= 0) {
        if (!waiting())
            return;
        m_waitTimer->stop();
        applyViewState();
        return;
    }
    m_descriptionLabel->setText(lock::PasscodeAttempts::waitMessage(waitMs));
    if (!waiting())
        m_waitTimer->start();
}

void PasscodeViewController::setBoxes(int filled) {
    for (int i = 0; i < PasscodeLength; ++i)
        m_boxes[size_t(i)]->setText(i < filled ? QStringLiteral("*") : QString());
}

bool PasscodeViewController::shouldChangeCharacters(int location, int length,
                                                    const QString &replacement) {
    Q_UNUSED(location);
    view();
    if (m_checkPending || waiting())
        return false;
    const int n = int(m_typed.size());
    if (length == 0 && n >= PasscodeLength)
        return false;
    if (!replacement.isEmpty()) {
        if (n == 0 && asksForPasscode() && !m_showsWhyNoCheck)
            tellWhatWentWrong(QString());
        if (n < PasscodeLength - 1) {
            setBoxes(n + 1);
            return true;
        }
        if (n == PasscodeLength - 1) {
            setBoxes(PasscodeLength);
            // Nothing more is taken until the fourth character has been checked.
            m_checkPending = true;
            QTimer::singleShot(FourthInputDelay, this, [this, replacement]() {
                m_checkPending = false;
                onFourthInput(replacement);
            });
            return false;
        }
        return true;
    }
    if (n <= 1)
        setBoxes(0);
    else if (n <= PasscodeLength)
        setBoxes(n - 1);
    return true;
}

bool PasscodeViewController::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_hiddenTextField && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent *>(event));
    // Taken as a key of the field's own, so that no shortcut of the window acts (Escape, which
    // cancels, included).
    if (watched == m_hiddenTextField && event->type() == QEvent::ShortcutOverride &&
        (asksForPasscode() || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)) {
        event->accept();
        return true;
    }
    if (watched == m_cancelButton && isEscape(event)) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            m_cancelButton->click();
        return true;
    }
    return shell::PasscodeScreen::eventFilter(watched, event);
}

bool PasscodeViewController::handleKey(QKeyEvent *event) {
    const bool focusKey = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (m_viewState != EnterState && !m_checkPending) {
        // Setting or changing a passcode is a dialog of the settings: Tab goes on to its buttons
        // (Cancel, Back) and Escape cancels it. The lock keeps the keyboard in the field.
        if (focusKey)
            return false;
        if (event->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    if (m_checkPending || waiting() || m_waitingToStore)
        return true;
    if (focusKey)
        return true;
    if (isEditingShortcut(event))
        return true;
    // A key command (Ctrl or Meta held) is no character of the passcode, and acts on nothing.
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return true;
    // Typing always goes at the end of what was typed: there is nothing to select or move in.
    const QString text = m_typed;
    int location = int(text.size());
    int length = 0;
    QString replacement;
    if (event->key() == Qt::Key_Backspace) {
        if (location > 0) {
            location -= 1;
            length = 1;
        }
    } else {
        replacement = event->text();
        const bool printable = !replacement.isEmpty() &&
                               std::all_of(replacement.cbegin(), replacement.cend(),
                                           [](QChar c) { return !c.isNull() && c.isPrint(); });
        if (!printable)
            return asksForPasscode();
    }
    if (shouldChangeCharacters(location, length, replacement))
        setHiddenText(QString(text).replace(location, length, replacement));
    return true;
}

void PasscodeViewController::setHiddenText(const QString &text) {
    // Set directly: only typed keys go through the change test. The field itself stays empty.
    m_typed.fill(QLatin1Char(' '));
    m_typed = text;
}

void PasscodeViewController::onFourthInput(const QString &character) {
    switch (m_viewState) {
    case EnterState:
    case CheckState:
        appendToHiddenField(character);
        checkPasscode();
        break;
    case SetState:
        m_theNewPasscode = m_typed + character;
        showConfirm();
        break;
    case ConfirmState:
        appendToHiddenField(character);
        checkConfirm();
        break;
    default:
        break;
    }
}

void PasscodeViewController::appendToHiddenField(const QString &character) {
    setHiddenText(m_typed + character);
}

void PasscodeViewController::checkPasscode() {
    // With no passcode stored any more there is nothing to ask for: the lock goes.
    const PasscodeManager::Check check =
        PasscodeManager::sharedPasscodeManager().checkPasscode(m_typed);
    clearTextFields();
    if (check == PasscodeManager::Check::CannotCheck) {
        // Asked again at each try: the keyring's prompt may have been cancelled.
        showWhyNoCheck(true);
        return;
    }
    if (check == PasscodeManager::Check::DoesNotMatch) {
        tellWhatWentWrong(tr("Wrong passcode. Try again."));
        updateWait();
        return;
    }
    if (check == PasscodeManager::Check::Matches)
        finishCheck(true);
    else
        passcodeGone();
}

void PasscodeViewController::passcodeGone() {
    finishCheck(false);
}

void PasscodeViewController::finishCheck(bool matched) {
    tellWhatWentWrong(QString());
    platform::KeychainAccess::shared().stopWaiting(this);
    if (m_viewState == CheckState) {
        // Back first: what follows may push a screen of its own.
        const std::function<void()> checked = std::move(m_onChecked);
        goBack();
        if (matched && checked)
            checked();
        return;
    }
    setViewState(EnterState);
    dismissViewController(false);
    shell::ApplicationController *application = shell::ApplicationController::shared();
    QPointer<shell::ApplicationViewController> root =
        application ? application->applicationViewController() : nullptr;
    if (!root)
        return;
    root->clearDefaultsCaches(true);
    QTimer::singleShot(0, root.data(), [root]() {
        if (root)
            root->reloadData();
    });
}

void PasscodeViewController::showWhyNoCheck(bool askToUnlock) {
    const lock::StoredPasscode &stored = PasscodeManager::sharedPasscodeManager().lastRead();
    stored.seekAccess(this, PasscodeManager::KeychainService, PasscodeManager::KeychainUser,
                      askToUnlock);
    const QString reason = stored.reason();
    if (!m_showsWhyNoCheck || m_descriptionLabel2->text() != reason || askToUnlock)
        m_descriptionLabel2->announce(reason);
    m_showsWhyNoCheck = true;
    m_hiddenTextField->setAccessibleDescription(reason);
}

void PasscodeViewController::readAgain() {
    if (!isViewLoaded() || !asksForPasscode())
        return;
    PasscodeManager &manager = PasscodeManager::sharedPasscodeManager();
    const bool locks = manager.hasPasscode();
    if (!locks) {
        clearTextFields();
        passcodeGone();
        return;
    }
    if (manager.lastRead().isUnreadable()) {
        showWhyNoCheck(false);
        return;
    }
    platform::KeychainAccess::shared().stopWaiting(this);
    if (m_showsWhyNoCheck)
        tellWhatWentWrong(QString());
}

void PasscodeViewController::showConfirm() {
    tellWhatWentWrong(QString());
    setViewState(ConfirmState);
    clearTextFields();
}

void PasscodeViewController::checkConfirm() {
    if (m_theNewPasscode != m_typed) {
        setViewState(SetState);
        tellWhatWentWrong(tr("Passcodes did not match. Try again."));
        clearTextFields();
        return;
    }
    platform::Error error;
    PasscodeManager &manager = PasscodeManager::sharedPasscodeManager();
    const bool stored = manager.setPasscode(m_theNewPasscode, &error);
    m_theNewPasscode.fill(QLatin1Char(' '));
    m_theNewPasscode.clear();
    clearTextFields();
    if (!stored && manager.isStoringPasscode()) {
        waitToStore(error);
        return;
    }
    endSetting(stored, error);
}

void PasscodeViewController::waitToStore(const platform::Error &why) {
    m_waitingToStore = true;
    m_descriptionLabel2->announce(why.description());
    m_hiddenTextField->setAccessibleDescription(why.description());
}

void PasscodeViewController::storingAnswered() {
    if (!m_waitingToStore)
        return;
    platform::Error error;
    const std::optional<bool> stored =
        PasscodeManager::sharedPasscodeManager().storingEnded(&error);
    if (!stored)
        return;
    m_waitingToStore = false;
    tellWhatWentWrong(QString());
    endSetting(*stored, error);
}

void PasscodeViewController::endSetting(bool stored, const platform::Error &error) {
    auto *navigation = qobject_cast<platform::NavigationController *>(parent());
    if (!stored) {
        // The switch says what is stored: nothing.
        platform::UserDefaults::standard().setBool(shell::PasscodeEnableDefaultsKey, false);
        auto *alert = new platform::Alert(
            tr("Passcode Not Set"),
            tr("The passcode could not be stored, so Kelvora will not ask for it. %1")
                .arg(error.description()));
        alert->addAction(tr("OK"));
        if (navigation)
            navigation->presentViewController(alert, true);
        else
            presentViewController(alert, true);
    }
    goBack();
}

void PasscodeViewController::goBack() {
    if (auto *navigation = qobject_cast<platform::NavigationController *>(parent())) {
        if (navigation->topViewController() != this)
            return;
        if (platform::ViewController *popped = navigation->popViewController(true))
            popped->deleteLater();
    }
}

void PasscodeViewController::tellWhatWentWrong(const QString &text) {
    m_showsWhyNoCheck = false;
    m_descriptionLabel2->announce(text);
    // The field holds the keyboard, so a screen reader reads what it says of itself: a change of
    // its description is read out as it comes.
    m_hiddenTextField->setAccessibleDescription(text);
    if (text.isEmpty())
        return;
    QApplication::beep();
    platform::Animation::shake(m_boxRow);
}

void PasscodeViewController::clearTextFields() {
    setBoxes(0);
    setHiddenText(QString());
}

void PasscodeViewController::close() {
    view();
    clearTextFields();
    m_theNewPasscode.clear();
    if (std::exchange(m_waitingToStore, false)) {
        // The passcode the keyring was to store is withdrawn: none is set.
        PasscodeManager::sharedPasscodeManager().setPasscode(QString());
        platform::UserDefaults::standard().setBool(shell::PasscodeEnableDefaultsKey, false);
    }
    if (m_viewState == CheckState) {
        goBack();
        return;
    }
    if (auto *navigation = qobject_cast<platform::NavigationController *>(parent()))
        navigation->dismissViewController(false);
    else
        dismissViewController(false);
}

} // namespace settings
