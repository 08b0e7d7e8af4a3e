#include "shell/views/ApplicationView.h"

#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/HUDBackgroundView.h"
#include "shell/views/LiveWordCountDisplay.h"
#include "shell/views/ViewAnimation.h"
#include "shell/views/ViewNotifications.h"
#include "shell/views/ViewSettings.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/TabOrder.h"
#include "platform/ui/accessory/InputAccessoryDock.h"
#include "platform/ui/keyboard/KeyboardTracker.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace shell {

namespace {

constexpr int focusModeAnimationMs = 500;

QImage namedImage(const char *name) {
    return InterfaceImages::image(QString::fromLatin1(name));
}

} // namespace

ApplicationView::ApplicationView(QWidget *parent)
    : QWidget(parent)
    , m_divider(new QWidget(this))
    , m_keyboard(new platform::KeyboardTracker(this)) {
    m_clock.start();
    setAutoFillBackground(true);
    m_divider->setAutoFillBackground(true);
    refreshFromDefaults();

    connect(m_keyboard, &platform::KeyboardTracker::keyboardWillShow, this,
            &ApplicationView::inputPanelWillShow);
    connect(m_keyboard, &platform::KeyboardTracker::keyboardWillHide, this,
            &ApplicationView::inputPanelWillHide);
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::InputAccessoryFrameDidChangeNotification,
        [this](const platform::Notification &notification) {
            inputAccessoryFrameChanged(qobject_cast<QWidget *>(notification.sender));
        });

    if (settings().deviceTraits(this).fullScreenPad()) {
        // Apply the stored focus mode: store its inverse, then toggle it back unanimated.
        settings().setDocumentFocusMode(!settings().documentFocusMode());
        platform::Animation::performWithoutAnimation([this] { toggleDocumentFocusMode(); });
    }
}

ViewSettings &ApplicationView::settings() const {
    return ViewSettings::of(this);
}

ApplicationView::~ApplicationView() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // What is kept while taken out of the view is still ours.
    if (m_focusButton && m_focusButton->parent() != this)
        delete m_focusButton;
    if (m_wordCount && m_wordCount->parent() != this)
        delete m_wordCount;
}

ApplicationView *ApplicationView::rootViewOf(const QWidget *view) {
    for (QWidget *up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto *root = qobject_cast<ApplicationView *>(up)) {
            return root;
        }
    }
    return nullptr;
}

void ApplicationView::refreshFromDefaults() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, settings().paper());
    setPalette(palette);
    QPalette dividerPalette = m_divider->palette();
    dividerPalette.setColor(QPalette::Window, settings().inkByPercent(0.15));
    m_divider->setPalette(dividerPalette);
    if (QWidget *top = window(); top && top != this) {
        QPalette windowPalette = top->palette();
        windowPalette.setColor(QPalette::Window, settings().paper());
        top->setPalette(windowPalette);
    }
    if (m_hideKeyboardButton) {
        m_hideKeyboardButton->refreshFromDefaults();
    }
    layoutNow();
}

void ApplicationView::setPrimaryView(BrowserView *view) {
    if (m_primary && m_primary != view) {
        m_primary->hide();
        m_primary->setParent(nullptr);
    }
    m_primary = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    m_divider->raise();
    layoutNow();
}

void ApplicationView::setSecondaryView(BrowserView *view) {
    if (m_secondary && m_secondary != view) {
        m_secondary->hide();
        m_secondary->setParent(nullptr);
    }
    m_secondary = view;
    if (view) {
        view->setParent(this);
    }
    layoutNow();
}

void ApplicationView::setHUDBackgroundView(HUDBackgroundView *hud) {
    if (m_hud && m_hud != hud) {
        m_hud->hide();
        m_hud->setParent(nullptr);
    }
    m_hud = hud;
    if (hud) {
        hud->setParent(this);
        hud->setGeometry(rect());
        hud->show();
        hud->raise();
    }
    layoutNow();
}

void ApplicationView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutNow();
}

void ApplicationView::place(QWidget *widget, const QRectF &frame) {
    const QRect rect = frame.toRect();
    if (m_animationMs > 0 && ViewAnimation::enabled() && widget->isVisible()) {
        ViewAnimation::animate(widget, "geometry", rect, m_animationMs);
    } else if (widget->geometry() != rect) {
        widget->setGeometry(rect);
    }
}

void ApplicationView::layoutAnimated(int durationMs) {
    m_animationMs = durationMs;
    layoutNow();
    m_animationMs = 0;
}

void ApplicationView::layoutNow() {
    RootViewLayout::Input in;
    in.bounds = rect();
    in.traits = settings().deviceTraits(this);
    in.newCloud = settings().isNewCloud(this);
    in.focusMode = settings().documentFocusMode();
    in.leading = settings().leading();
    in.spaceMargin = settings().spaceMarginMultiple();
    if (const QScreen *screen = this->screen()) {
        in.screenSize = screen->size();
    }
    in.keyboardHeight = m_keyboardHeight;
    in.hasFocusButton = m_focusButton && m_focusButton->parent() == this;
    in.hasWordCountButton = m_wordCount && m_wordCount->parent() == this;
    in.liveWordCount = settings().liveWordCountEnabled();
    // The hide-keyboard button's place is kept whether or not an on-screen keyboard has made it.
    in.hasHideKeyboardButton = true;
    in.hideKeyboardButtonWidth = m_hideKeyboardButton ? m_hideKeyboardButton->width()
                                                      : m_lastLayout.hideKeyboardButton.width();
    const RootViewLayout layout = RootViewLayout::compute(in);
    m_lastLayout = layout;

    if (m_hud) {
        m_hud->setGeometry(rect());
    }
    if (m_primary) {
        m_primary->setPadding(layout.primaryPadding);
        m_primary->setKeptClear(layout.primaryKeptClear);
        place(m_primary, layout.primary);
    }
    if (m_secondary) {
        if (layout.secondaryVisible) {
            m_secondary->setPadding(layout.secondaryPadding);
            m_secondary->setKeptClear(layout.secondaryKeptClear);
            m_secondary->show();
            place(m_secondary, layout.secondary);
        } else {
            // Not shown: hidden, never laid out at a size it cannot have.
            m_secondary->hide();
        }
    }
    m_divider->setVisible(layout.split);
    if (layout.split) {
        place(m_divider, layout.divider);
    }
    placeCornerButtons(layout);
    m_divider->raise();
    // A popup is on top only while it is shown: a closed one stays below, out of sight.
    if (m_hud && m_hud->isVisible()) {
        m_hud->raise();
        m_hud->layoutNow();
    }
}

void ApplicationView::placeCornerButtons(RootViewLayout layout) {
    // After the panes: the accessory stands where its pane has just been put.
    layout.standClearOf(dockedAccessory());
    if (m_focusButton && m_focusButton->parent() == this) {
        place(m_focusButton, layout.focusButton);
        m_focusButton->setVisible(!layout.focusButton.isEmpty());
        m_focusButton->raise();
    }
    if (m_wordCount && m_wordCount->parent() == this) {
        place(m_wordCount, layout.wordCountButton);
        m_wordCount->raise();
    }
    if (m_hideKeyboardButton) {
        place(m_hideKeyboardButton, layout.hideKeyboardButton);
        m_hideKeyboardButton->raise();
    }
}

QRectF ApplicationView::dockedAccessory() const {
    QRectF docked;
    for (const QPointer<QWidget> &host : m_accessoryHosts) {
        if (host && host->isVisible() && isAncestorOf(host))
            docked |= QRectF(host->mapTo(this, QPoint(0, 0)), host->size());
    }
    return docked;
}

void ApplicationView::inputAccessoryFrameChanged(QWidget *host) {
    if (!host || !isAncestorOf(host))
        return;
    m_accessoryHosts.removeAll(nullptr);
    if (!m_accessoryHosts.contains(host))
        m_accessoryHosts.append(host);
    // The buttons alone: the panes may be on their way to another frame.
    placeCornerButtons(m_lastLayout);
}

QList<QWidget *> ApplicationView::tabOrder() const {
    QList<QWidget *> order;
    for (BrowserView *pane : {m_primary.data(), m_secondary.data()}) {
        if (pane && pane->isVisible())
            order += pane->tabOrder();
    }
    for (Button *button : {m_focusButton, m_hideKeyboardButton}) {
        if (button && button->parentWidget() == this && platform::TabOrder::takesTabFocus(button))
            order.append(button);
    }
    return order;
}

bool ApplicationView::moveFocus(bool next) {
    return platform::TabOrder::moveFocus(tabOrder(), next);
}

bool ApplicationView::focusNextPrevChild(bool next) {
    return moveFocus(next) || QWidget::focusNextPrevChild(next);
}

bool ApplicationView::hasInputFocus() const {
    const QWindow *focus = QGuiApplication::focusWindow();
    return focus && focus == window()->windowHandle();
}

void ApplicationView::inputPanelWillShow(const platform::KeyboardEvent &event) {
    if (hasInputFocus()) {
        m_hasInputPanel = true;
        keyboardWillShow(event);
    } else if (m_hasInputPanel) {
        inputPanelWillHide({event.beginFrame, QRectF(), event.durationMs});
    }
}

void ApplicationView::inputPanelWillHide(const platform::KeyboardEvent &event) {
    if (!m_hasInputPanel)
        return;
    m_hasInputPanel = false;
    keyboardWillHide(event);
}

void ApplicationView::keyboardWillShow(const platform::KeyboardEvent &event) {
    if (m_skipper.shouldSkip(m_clock.elapsed())) {
        return;
    }
    const DeviceTraits traits = settings().deviceTraits(this);
    const bool allowance = (traits.isPhone() && traits.notchedPhone) || !traits.windowFillsScreen;
    // Both rectangles in window coordinates.
    const QRectF viewInWindow(mapTo(window(), QPoint(0, 0)), size());
    const KeyboardCoverage coverage =
        KeyboardCoverage::compute(viewInWindow, event.endFrame, allowance);
    m_keyboardHeight = coverage.coveredHeight;
    KeyboardState &state = settings().keyboardState();
    state.isHardwareKeyboard = coverage.hardwareKeyboard;
    state.animatingKeyboardOrDocumentFocusMode = true;
    state.keyboardHeight = m_keyboardHeight;
    platform::NotificationCenter::defaultCenter().post(KeyboardWillShowNotification, this);
    if (!traits.isPad) {
        makeHideKeyboardButton();
        m_hideKeyboardButton->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        m_hideKeyboardButton->show();
        ViewAnimation::animate(m_hideKeyboardButton, "alpha", 1.0, event.durationMs);
    }
    layoutAnimated(event.durationMs);
    ViewAnimation::after(this, event.durationMs, [this] {
        settings().keyboardState().animatingKeyboardOrDocumentFocusMode = false;
        settings().keyboardState().isClosingKeyboard = false;
    });
}

void ApplicationView::makeHideKeyboardButton() {
    if (m_hideKeyboardButton)
        return;
    m_hideKeyboardButton = Button::withImage(
        namedImage("hideKeyboard.png"), QCoreApplication::translate("Kelvora", "Hide Keyboard"),
        QString(), [this] { settings().hideKeyboard(); }, QMarginsF());
    m_hideKeyboardButton->setBrightness(0.15);
    m_hideKeyboardButton->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hideKeyboardButton->setAlpha(0);
    m_hideKeyboardButton->setParent(this);
    m_hideKeyboardButton->hide();
    layoutNow();
}

void ApplicationView::keyboardWillHide(const platform::KeyboardEvent &event) {
    if (m_skipper.shouldSkip(m_clock.elapsed())) {
        return;
    }
    m_keyboardHeight = 0;
    if (m_hideKeyboardButton) {
        m_hideKeyboardButton->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        QPointer<Button> button(m_hideKeyboardButton);
        ViewAnimation::animate(m_hideKeyboardButton, "alpha", 0.0, event.durationMs, [button] {
            // Unless the keyboard came back meanwhile.
            if (button && button->alpha() == 0.0)
                button->hide();
        });
    }
    KeyboardState &state = settings().keyboardState();
    state.animatingKeyboardOrDocumentFocusMode = true;
    state.isHardwareKeyboard = false;
    state.isClosingKeyboard = true;
    state.keyboardHeight = 0;
    platform::NotificationCenter::defaultCenter().post(KeyboardWillHideNotification, this);
    layoutAnimated(event.durationMs);
    ViewAnimation::after(this, event.durationMs, [this] {
        settings().keyboardState().animatingKeyboardOrDocumentFocusMode = false;
        settings().keyboardState().isClosingKeyboard = false;
    });
}

void ApplicationView::setIgnoreNextKeyboardHideShowIfKeyboardIsShowing() {
    m_skipper.arm(m_keyboardHeight > 0, m_clock.elapsed());
}

bool ApplicationView::ignoreNextKeyboardHideShowIfKeyboardIsShowing() const {
    return m_skipper.isArmed(m_clock.elapsed());
}

void ApplicationView::toggleDocumentFocusMode() {
    const DeviceTraits traits = settings().deviceTraits(this);
    const bool fills = traits.windowFillsScreen;
    if (!m_focusButton && !settings().isNewCloud(this)) {
        m_focusButton = Button::withImage(
            QImage(), QString(), QString(), [this] { toggleDocumentFocusMode(); }, QMarginsF());
        m_focusButton->setAlpha(0.15);
        m_focusButton->setParent(this);
        m_focusButton->show();
    }
    const bool wasOn = settings().documentFocusMode();
    settings().setDocumentFocusMode(!wasOn);
    auto &center = platform::NotificationCenter::defaultCenter();
    center.post(DocumentFocusModeAnimationWillStart, this);
    settings().keyboardState().animatingKeyboardOrDocumentFocusMode = true;
    if (m_focusButton && traits.isPad && fills) {
        if (wasOn) {
            m_focusButton->setImage(namedImage("enterFullScreen.png"));
            m_focusButton->setAccessibleName(
                QCoreApplication::translate("Kelvora", "Enter fullscreen mode"));
            m_focusButton->setAlpha(0.15);
        } else {
            m_focusButton->setImage(namedImage("exitFullScreen.png"));
            m_focusButton->setAccessibleName(
                QCoreApplication::translate("Kelvora", "Exit fullscreen mode"));
            m_focusButton->setAlpha(0.11);
        }
    }
    if (m_focusButton) {
        m_focusButton->refreshFromDefaults();
    }
    layoutAnimated(focusModeAnimationMs);
    settings().keyboardState().animatingKeyboardOrDocumentFocusMode = false;
    QPointer<ApplicationView> self(this);
    ViewAnimation::after(this, focusModeAnimationMs, [self] {
        if (self) {
            platform::NotificationCenter::defaultCenter().post(DocumentFocusModeAnimationDidStop,
                                                               self);
        }
    });
}

void ApplicationView::removeToggleDocumentFocusButton() {
    if (m_focusButton && m_focusButton->parent() == this) {
        m_focusButton->hide();
        m_focusButton->setParent(nullptr);
    }
}

void ApplicationView::addForLocalToggleDocumentFocusButton() {
    if (m_focusButton && m_focusButton->parent() != this) {
        m_focusButton->setParent(this);
        m_focusButton->show();
        layoutNow();
    }
}

void ApplicationView::callLiveWordCountStatistics(const QString &text, const QString &reading) {
    m_currentWord = text;
    m_currentWordReading = reading;
    liveWordCountStatistics();
}

void ApplicationView::liveWordCountStatistics() {
    if (!m_wordCount)
        m_wordCount = new LiveWordCountDisplay;
    // Every window shows each new count (a narrow pad window too).
    m_wordCount->setCount(m_currentWord, m_currentWordReading);
    m_wordCount->setParent(this);
    m_wordCount->show();
    m_wordCount->raise();
    m_wordCount->refreshFromDefaults();
    layoutNow();
}

void ApplicationView::removeLiveWordCountButton() {
    if (m_wordCount && m_wordCount->parent() == this) {
        m_wordCount->hide();
        m_wordCount->setParent(nullptr);
    }
}

void ApplicationView::liveWordCountSwitched() {
    if (!settings().liveWordCountEnabled())
        removeLiveWordCountButton();
    layoutNow();
}

} // namespace shell
