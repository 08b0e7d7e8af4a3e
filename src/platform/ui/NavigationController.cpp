#include "platform/ui/NavigationController.h"

#include "platform/ui/ReturnPresses.h"
#include "platform/ui/TabOrder.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform {

NavigationController::NavigationController(ViewController *rootViewController, QObject *parent)
    : ViewController(parent) {
    if (rootViewController)
        pushViewController(rootViewController, false);
}

void NavigationController::loadView() {
    auto *view = new QWidget();
    view->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new QWidget(view);
    auto *barLayout = new QHBoxLayout(m_bar);
    m_backButton = new QToolButton(m_bar);
    m_backButton->setText(tr("Back"));
    m_backButton->setAutoRaise(true);
    connect(m_backButton, &QToolButton::clicked, this, [this]() {
        ViewController *popped = popViewController(true);
        if (popped && !popped->parent())
            popped->deleteLater();
    });
    m_titleLabel = new QLabel(m_bar);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_titleLabel->font();
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    m_rightButton = new QToolButton(m_bar);
    m_rightButton->setAutoRaise(true);
    m_rightButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(m_rightButton, &QToolButton::clicked, this, [this]() {
        if (QAction *item = rightBarButtonItem(topViewController()))
            item->trigger();
    });
    ReturnPresses::install(m_backButton);
    ReturnPresses::install(m_rightButton);
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), view, nullptr, nullptr,
                             Qt::WidgetWithChildrenShortcut);
    m_escape->setEnabled(m_escapePressesRightButton);
    connect(m_escape, &QShortcut::activated, this, [this]() {
        if (!m_navigationBarHidden && m_rightButton->isVisibleTo(m_bar) &&
            m_rightButton->isEnabled()) {
            m_rightButton->click();
            return;
        }
        // A screen further in without a button of its own (a list to choose from) closes the
        // sheet by the button of the screen it came from.
        for (auto screen = m_stack.crbegin(); screen != m_stack.crend(); ++screen) {
            if (QAction *item = rightBarButtonItem(*screen); item && item->isEnabled()) {
                item->trigger();
                return;
            }
        }
    });
    barLayout->addWidget(m_backButton);
    barLayout->addWidget(m_titleLabel, 1);
    barLayout->addWidget(m_rightButton);
    layout->addWidget(m_bar);
    m_pages = new QStackedWidget(view);
    layout->addWidget(m_pages, 1);
    m_toolbar = new QToolBar(view);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_toolbar);
    m_bar->setVisible(!m_navigationBarHidden);
    m_toolbar->setVisible(!m_toolbarHidden);
    setView(view);
    showTop(false);
}

void NavigationController::pushViewController(ViewController *controller, bool animated) {
    if (!controller || m_stack.contains(controller))
        return;
    const bool shown = m_appearance != Appearance::Off;
    if (ViewController *top = topViewController(); top && shown)
        top->viewWillDisappear(animated);
    m_parentsBeforePush.insert(controller, controller->parent());
    controller->setParent(this);
    const bool keyboardHere = shown && keyboardIsHere();
    if (keyboardHere)
        m_focusBeforePush[controller].remember(view());
    m_stack.append(controller);
    connect(controller, &ViewController::titleChanged, this, [this]() { showTop(false); });
    if (shown)
        controller->viewWillAppear(animated);
    showTop(animated);
    if (keyboardHere)
        giveKeyboardTo(controller);
    if (m_appearance == Appearance::On)
        controller->viewDidAppear(animated);
}

ViewController *NavigationController::popViewController(bool animated) {
    m_stack.removeAll(nullptr);
    if (m_stack.size() < 2)
        return nullptr;
    const bool shown = m_appearance != Appearance::Off;
    const bool keyboardHere = shown && keyboardIsHere();
    ViewController *top = m_stack.takeLast();
    const FocusReturn before = m_focusBeforePush.take(top);
    if (shown)
        top->viewWillDisappear(animated);
    disconnect(top, nullptr, this, nullptr);
    if (m_pages && top->isViewLoaded())
        m_pages->removeWidget(top->view());
    top->setParent(m_parentsBeforePush.take(top).data());
    ViewController *next = topViewController();
    if (next && shown)
        next->viewWillAppear(animated);
    showTop(animated);
    if (keyboardHere) {
        if (QWidget *control = before.control(); FocusReturn::canTakeFocus(control))
            control->setFocus(Qt::OtherFocusReason);
        else if (next)
            giveKeyboardTo(next);
    }
    if (shown)
        top->viewDidDisappear(animated);
    return top;
}

QList<ViewController *> NavigationController::viewControllers() const {
    QList<ViewController *> result;
    for (const QPointer<ViewController> &controller : m_stack) {
        if (controller)
            result.append(controller);
    }
    return result;
}

ViewController *NavigationController::topViewController() const {
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

NavigationController *NavigationController::of(const ViewController *controller) {
    for (QObject *parent = controller ? controller->parent() : nullptr; parent;
         parent = parent->parent()) {
        if (auto *navigation = qobject_cast<NavigationController *>(parent))
            return navigation->m_stack.contains(const_cast<ViewController *>(controller))
                       ? navigation
                       : nullptr;
    }
    return nullptr;
}

void NavigationController::setRightBarButtonItem(ViewController *controller, QAction *item) {
    m_rightItems.insert(controller, item);
    showBarItems();
}

QAction *NavigationController::rightBarButtonItem(const ViewController *controller) const {
    return m_rightItems.value(controller);
}

void NavigationController::setToolbarItems(ViewController *controller,
                                           const QList<QAction *> &items, bool animated) {
    Q_UNUSED(animated);
    QList<QPointer<QAction>> kept;
    for (QAction *item : items)
        kept.append(item);
    m_toolbarItems.insert(controller, kept);
    showBarItems();
}

QList<QAction *> NavigationController::toolbarItems(const ViewController *controller) const {
    QList<QAction *> result;
    for (const QPointer<QAction> &item : m_toolbarItems.value(controller)) {
        if (item)
            result.append(item);
    }
    return result;
}

void NavigationController::setToolbarHidden(bool hidden, bool animated) {
    Q_UNUSED(animated);
    m_toolbarHidden = hidden;
    if (m_toolbar)
        m_toolbar->setVisible(!hidden);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    Q_UNUSED(animated);
    m_navigationBarHidden = hidden;
    if (m_bar)
        m_bar->setVisible(!hidden);
}

void NavigationController::setEscapePressesRightButton(bool presses) {
    m_escapePressesRightButton = presses;
    if (m_escape)
        m_escape->setEnabled(presses);
}

QString NavigationController::shownTitle() const {
    return m_titleLabel ? m_titleLabel->text() : QString();
}

void NavigationController::viewWillAppear(bool animated) {
    m_appearance = Appearance::Appearing;
    if (ViewController *top = topViewController())
        top->viewWillAppear(animated);
}

void NavigationController::viewDidAppear(bool animated) {
    m_appearance = Appearance::On;
    if (ViewController *top = topViewController())
        top->viewDidAppear(animated);
}

void NavigationController::viewWillDisappear(bool animated) {
    if (ViewController *top = topViewController())
        top->viewWillDisappear(animated);
}

void NavigationController::viewDidDisappear(bool animated) {
    m_appearance = Appearance::Off;
    if (ViewController *top = topViewController())
        top->viewDidDisappear(animated);
}

void NavigationController::giveKeyboardTo(ViewController *controller) {
    QWidget *screen = controller->view();
    screen->setFocus(Qt::OtherFocusReason);
    if (QApplication::focusWidget() != screen || (screen->focusPolicy() & Qt::TabFocus))
        return;
    if (QWidget *first = TabOrder::inFocusChain(screen).value(0))
        first->setFocus(Qt::OtherFocusReason);
}

bool NavigationController::keyboardIsHere() {
    if (!m_pages)
        return false;
    const QWidget *focused = FocusReturn::focusIn(view());
    return !focused || !focused->isVisible() || view()->isAncestorOf(focused);
}

void NavigationController::showBarItems() {
    if (!m_pages)
        return;
    ViewController *top = topViewController();
    QAction *right = top ? m_rightItems.value(top).data() : nullptr;
    m_rightButton->setVisible(right != nullptr);
    if (right) {
        m_rightButton->setText(right->text());
        m_rightButton->setFont(right->font());
        m_rightButton->setEnabled(right->isEnabled());
    }
    m_toolbar->clear();
    for (QAction *item : toolbarItems(top)) {
        m_toolbar->addAction(item);
        // Tab reaches the toolbar's buttons as it does the bar's.
        if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(item))) {
            button->setFocusPolicy(Qt::TabFocus);
            ReturnPresses::install(button);
        }
    }
}

void NavigationController::showTop(bool animated) {
    Q_UNUSED(animated);
    if (!m_pages)
        return;
    ViewController *top = topViewController();
    m_backButton->setVisible(viewControllers().size() > 1);
    m_titleLabel->setText(top ? top->title() : QString());
    showBarItems();
    if (!top)
        return;
    QWidget *page = top->view();
    if (m_pages->indexOf(page) < 0)
        m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
}

} // namespace platform
