#include "platform/ui/Window.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConcealedAccessible.h"
#include "platform/ui/FocusProxyAccessible.h"
#include "platform/ui/FocusReturn.h"
#include "platform/ui/NoticeBar.h"
#include "platform/ui/TabOrder.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WindowAccessible.h"
#include "platform/ui/WindowScene.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

QList<QPointer<Window>> &lockedWindows() {
    static QList<QPointer<Window>> locked;
    return locked;
}

} // namespace

Window::Window(QWidget *parent)
    : QWidget(parent, Qt::Window) {
    WindowAccessible::install();
    FocusProxyAccessible::install();
    setAttribute(Qt::WA_DeleteOnClose, false);
    addQuitAction();
    addNoticeAction();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now || windowOf(now) != this || keepKeyboardOnAlert(now))
            return;
        if (now->focusPolicy() != Qt::NoFocus)
            m_lastFocusedControl = now;
    });
    if (Application *application = Application::shared())
        application->addWindow(this);
}

void Window::addQuitAction() {
    auto *quit = new QAction(tr("Quit"), this);
    // Ctrl+Q also where the desktop's key theme names no Quit key.
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Quit);
    const QKeySequence controlQ(Qt::CTRL | Qt::Key_Q);
    if (!keys.contains(controlQ))
        keys.append(controlQ);
    quit->setShortcuts(keys);
    quit->setShortcutContext(Qt::WindowShortcut);
    connect(quit, &QAction::triggered, this, [] { Application::quit(); });
    addAction(quit);
}

void Window::addNoticeAction() {
    auto *toNotices = new QAction(tr("Go to Notices"), this);
    toNotices->setShortcut(QKeySequence(Qt::Key_F6));
    toNotices->setShortcutContext(Qt::WindowShortcut);
    connect(toNotices, &QAction::triggered, this, [this] {
        if (m_noticeBar && !isLocked() && !isUnderPresented(m_noticeBar))
            m_noticeBar->toggleKeyboard();
    });
    addAction(toNotices);
}

NoticeBar *Window::noticeBar() {
    if (!m_noticeBar) {
        m_noticeBar = new NoticeBar(this);
        connect(m_noticeBar, &NoticeBar::rowsChanged, this, [this] {
            if (m_root && m_root->isViewLoaded() && m_root->view()->parentWidget() == this)
                layOut(m_root->view());
        });
        if (isLocked())
            keepUnderLock(m_noticeBar);
        restack();
    }
    return m_noticeBar;
}

QRect Window::placeNoticeBar() {
    QRect frame = rect();
    if (!m_noticeBar || m_noticeBar->isHidden())
        return frame;
    const int wanted = m_noticeBar->hasHeightForWidth() ? m_noticeBar->heightForWidth(width())
                                                        : m_noticeBar->sizeHint().height();
    // However many notices stand, half of the window stays for what it shows.
    const int height = qMin(wanted, frame.height() / 2);
    m_noticeBar->setGeometry(0, 0, width(), height);
    frame.setTop(height);
    return frame;
}

void Window::closeEvent(QCloseEvent *event) {
    Application *application = Application::shared();
    const QList<Window *> windows = application ? application->windows() : QList<Window *>();
    const bool last = std::none_of(windows.cbegin(), windows.cend(), [this](const Window *other) {
        return other != this && other->isVisible();
    });
    if (application && last && !application->mayQuit(this)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

Window::~Window() {
    disconnect(m_focusGuard);
    if (isLocked()) {
        m_lock = nullptr;
        lockedWindows().removeAll(this);
        ConcealedAccessible::reveal();
    }
    if (Application *application = Application::shared())
        application->removeWindow(this);
    // Views belong to their controllers, not to the window.
    if (m_root && m_root->isViewLoaded() && m_root->view()->parentWidget() == this)
        m_root->view()->setParent(nullptr);
    for (const QPointer<ViewController> &controller : m_presented) {
        if (controller && controller->isViewLoaded() && controller->view()->parentWidget() == this)
            controller->view()->setParent(nullptr);
    }
}

WindowScene *Window::windowScene() const {
    return m_scene.data();
}

void Window::setWindowScene(WindowScene *scene) {
    if (m_scene == scene)
        return;
    if (m_scene && m_scene->m_window == this)
        m_scene->m_window = nullptr;
    m_scene = scene;
    if (scene)
        scene->m_window = this;
}

Window *Window::windowOf(const QWidget *view) {
    for (const QWidget *widget = view; widget; widget = widget->parentWidget()) {
        if (auto *window = qobject_cast<const Window *>(widget))
            return const_cast<Window *>(window);
    }
    return nullptr;
}

void Window::setRootViewController(ViewController *controller) {
    if (m_root == controller)
        return;
    ViewController *old = m_root;
    // The keyboard goes with what the window shows: the focus the old root held (or none, as at
    // the launch) moves into the new root rather than staying on a view that is gone.
    QWidget *focused = FocusReturn::focusIn(this);
    const bool focusWithOld =
        !focused || (old && old->isViewLoaded() && old->view()->isAncestorOf(focused));
    if (old) {
        // What the old root presents (a lock screen, say) now sits over the new root.
        if (controller && old->m_presented && !controller->m_presented) {
            controller->m_presented = old->m_presented;
            controller->m_ownsPresented = old->m_ownsPresented;
            if (old->m_ownsPresented)
                old->m_presented->setParent(controller);
            old->m_presented->m_presenting = controller;
            old->m_presented = nullptr;
            old->m_ownsPresented = false;
        }
        if (old->isViewLoaded() && old->view()->parentWidget() == this) {
            old->view()->hide();
            old->view()->setParent(nullptr);
        }
    }
    m_root = controller;
    if (controller) {
        QWidget *view = controller->view();
        view->setParent(this);
        layOut(view);
        view->show();
        if (isLocked()) {
            keepUnderLock(view);
            ConcealedAccessible::conceal();
        } else if (focusWithOld && !controller->m_presented)
            FocusReturn::enter(view);
    }
    restack();
    Q_EMIT shownChanged();
}

void Window::transitionToRootViewController(ViewController *controller, double delay,
                                            double duration) {
    if (!controller)
        return;
    QWidget *snapshot = snapshotView();
    QWidget *incoming = controller->view();
    snapshot->setParent(incoming);
    snapshot->setGeometry(QRect(QPoint(0, 0), size()));
    snapshot->show();
    snapshot->raise();
    setRootViewController(controller);
    QPointer<QWidget> guard(snapshot);
    Animation::fade(snapshot, 0.0, duration, delay, Animation::Curve::EaseInOut,
                    [guard](bool) { delete guard.data(); });
}

void Window::makeKeyAndVisible() {
    if (Application *application = Application::shared())
        application->setKeyWindow(this);
    show();
    raise();
    activateWindow();
}

bool Window::fillsScreen() const {
    return width() >= FullScreenMinimumWidth;
}

bool Window::viewFillsScreen(const QWidget *view) {
    const Window *window = windowOf(view);
    return !window || window->fillsScreen();
}

QWidget *Window::snapshotView() {
    auto *snapshot = new QLabel();
    snapshot->setPixmap(grab());
    snapshot->setScaledContents(true);
    snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    snapshot->resize(size());
    return snapshot;
}

void Window::addOverlay(QWidget *view) {
    if (!view)
        return;
    view->setParent(this);
    m_overlays.append(view);
    view->show();
    restack();
}

QList<ViewController *> Window::presentedControllers() const {
    QList<ViewController *> result;
    for (const QPointer<ViewController> &controller : m_presented) {
        if (controller)
            result.append(controller);
    }
    return result;
}

void Window::attachPresented(ViewController *controller) {
    if (!controller || m_presented.contains(controller))
        return;
    m_presented.append(controller);
    QWidget *view = controller->view();
    view->setParent(this);
    layOut(view);
    view->show();
    if (controller->locksWindow() && !isLocked())
        lock(controller);
    restack();
    Q_EMIT shownChanged();
}

void Window::detachPresented(ViewController *controller) {
    if (!m_presented.removeAll(controller))
        return;
    if (controller->isViewLoaded() && controller->view()->parentWidget() == this) {
        controller->view()->hide();
        controller->view()->setParent(nullptr);
    }
    if (controller != m_lock) {
        keepKeyboardInSight();
        Q_EMIT shownChanged();
        return;
    }
    // A second lock presented meanwhile (the passcode screen over the splash) keeps it locked.
    for (const QPointer<ViewController> &presented : m_presented) {
        if (presented && presented->locksWindow()) {
            m_lock = presented;
            return;
        }
    }
    unlock();
}

void Window::performWhenUnlocked(std::function<void()> action, const QString &request) {
    if (!action)
        return;
    if (!isLocked()) {
        action();
        return;
    }
    const bool waiting =
        !request.isEmpty() &&
        std::any_of(m_waitingForUnlock.cbegin(), m_waitingForUnlock.cend(),
                    [&request](const Waiting &each) { return each.request == request; });
    if (!waiting)
        m_waitingForUnlock.append({request, std::move(action)});
    Q_EMIT heldUntilUnlocked();
}

bool Window::anyLocked() {
    QList<QPointer<Window>> &locked = lockedWindows();
    locked.removeAll(nullptr);
    return !locked.isEmpty();
}

bool Window::anyShownLocked() {
    const QList<QPointer<Window>> &locked = lockedWindows();
    return std::any_of(locked.cbegin(), locked.cend(), [](const QPointer<Window> &window) {
        return window && window->isVisible();
    });
}

bool Window::keepsOutOfReach(const QWidget *widget) const {
    return isLocked() && !isAtOrAboveLock(widget);
}

void Window::lock(ViewController *controller) {
    m_lock = controller;
    lockedWindows().append(this);
    QWidget *lockView = controller->view();
    // The window remembers its focus child while it is not active, too.
    QWidget *focused = focusWidget();
    if (focused && isAncestorOf(focused) && !lockView->isAncestorOf(focused))
        m_focusBeforeLock = focused;
    // Menus open over the window would stand above the lock.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    for (QObject *child : children()) {
        auto *view = qobject_cast<QWidget *>(child);
        if (view && view != lockView && !view->isWindow() && !m_overlays.contains(view))
            keepUnderLock(view);
    }
    // So would the dialogs it opened (save, print), which also take every click from the lock.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != this && top->isWindow() && windowOf(top->parentWidget()) == this)
            keepUnderLock(top);
    }
    ConcealedAccessible::conceal();
    m_focusGuard = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget *, QWidget *now) { takeFocusBack(now); });
    if (!lockView->isAncestorOf(QApplication::focusWidget())) {
        if (QWidget *inside = lockView->focusWidget())
            inside->setFocus(Qt::OtherFocusReason);
    }
    Q_EMIT shownChanged();
}

void Window::keepUnderLock(QWidget *view) {
    if (!view || view->isHidden())
        return;
    for (const UnderLock &kept : m_underLock) {
        if (kept.view == view)
            return;
    }
    m_underLock.append({view, view->isEnabled()});
    view->setEnabled(false);
    view->hide();
}

bool Window::isUnderLock(const QWidget *view) const {
    return std::any_of(m_underLock.cbegin(), m_underLock.cend(),
                       [view](const UnderLock &kept) { return kept.view == view; });
}

bool Window::isUnderPresented(const QWidget *view) const {
    for (auto it = m_presented.crbegin(); it != m_presented.crend(); ++it) {
        const QPointer<ViewController> &top = *it;
        if (!top || !top->isViewLoaded() || top->view()->isHidden())
            continue;
        return view != top->view() &&
               std::none_of(m_overlays.cbegin(), m_overlays.cend(),
                            [view](const QPointer<QWidget> &overlay) { return overlay == view; });
    }
    return false;
}

bool Window::isAtOrAboveLock(const QWidget *widget) const {
    bool above = false;
    for (const QPointer<ViewController> &presented : m_presented) {
        above = above || presented == m_lock;
        if (above && presented && presented->isViewLoaded() &&
            (presented->view() == widget || presented->view()->isAncestorOf(widget)))
            return true;
    }
    return false;
}

void Window::takeFocusBack(QWidget *now) {
    if (!m_lock || !now || Window::windowOf(now) != this || !m_lock->isViewLoaded())
        return;
    QWidget *lockView = m_lock->view();
    if (isAtOrAboveLock(now))
        return;
    if (QWidget *inside = lockView->focusWidget(); inside && inside != now)
        inside->setFocus(Qt::OtherFocusReason);
    else
        now->clearFocus();
}

void Window::unlock() {
    m_lock = nullptr;
    lockedWindows().removeAll(this);
    disconnect(m_focusGuard);
    // Before the views show again, so that they show to screen readers as themselves.
    ConcealedAccessible::reveal();
    const QList<UnderLock> underLock = std::exchange(m_underLock, {});
    for (const UnderLock &kept : underLock) {
        if (!kept.view || windowOf(kept.view->parentWidget()) != this)
            continue;
        kept.view->setEnabled(kept.wasEnabled);
        kept.view->show();
    }
    restack();
    if (m_focusBeforeLock && m_focusBeforeLock->isVisible())
        m_focusBeforeLock->setFocus(Qt::OtherFocusReason);
    else
        keepKeyboardInSight();
    m_focusBeforeLock = nullptr;
    // At the next turn: the lock may be going because what presented it is being destroyed (the
    // window closing), and nothing that waited may run into that.
    if (!m_waitingForUnlock.isEmpty())
        QTimer::singleShot(0, this, &Window::runWaitingForUnlock);
    Q_EMIT shownChanged();
}

void Window::keepKeyboardInSight() {
    const QWidget *focused = FocusReturn::focusIn(this);
    if (focused && focused != this && focused->isVisible())
        return;
    QWidget *top = nullptr;
    for (auto it = m_presented.crbegin(); it != m_presented.crend() && !top; ++it) {
        if (*it && (*it)->isViewLoaded() && (*it)->view()->isVisible())
            top = (*it)->view();
    }
    if (!top && m_root && m_root->isViewLoaded())
        top = m_root->view();
    if (top)
        FocusReturn::enter(top);
}

bool Window::keepKeyboardOnAlert(QWidget *now) {
    if (isLocked())
        return false;
    ViewController *top = nullptr;
    for (auto it = m_presented.crbegin(); it != m_presented.crend() && !top; ++it) {
        if (*it && (*it)->isViewLoaded() && (*it)->view()->isVisible())
            top = *it;
    }
    // One being answered (no longer presented) lets the focus go where it returns.
    auto *alert = qobject_cast<Alert *>(top);
    if (!alert || !alert->presentingViewController() || !alert->view()->isEnabled())
        return false;
    QWidget *view = alert->view();
    if (now == view || view->isAncestorOf(now))
        return false;
    alert->m_focusReturn.rememberControl(now);
    QWidget *inside = view->focusWidget();
    if (inside && inside != now && FocusReturn::canTakeFocus(inside))
        inside->setFocus(Qt::OtherFocusReason);
    else
        FocusReturn::enter(view);
    return true;
}

void Window::runWaitingForUnlock() {
    // Each may lock the window again; what is left then waits for the next unlock.
    while (!isLocked() && !m_waitingForUnlock.isEmpty()) {
        const std::function<void()> action = m_waitingForUnlock.takeFirst().action;
        const QPointer<Window> guard(this);
        action();
        if (!guard)
            return;
    }
}

void Window::restack() {
    m_presented.removeAll(nullptr);
    m_overlays.removeAll(nullptr);
    if (m_root && m_root->isViewLoaded())
        m_root->view()->lower();
    if (m_noticeBar)
        m_noticeBar->raise();
    for (const QPointer<ViewController> &controller : m_presented)
        controller->view()->raise();
    for (const QPointer<QWidget> &overlay : m_overlays)
        overlay->raise();
}

void Window::layOut(QWidget *view) {
    if (!view)
        return;
    const bool root = m_root && m_root->isViewLoaded() && view == m_root->view();
    view->setGeometry(root ? placeNoticeBar() : rect());
}

bool Window::focusNextPrevChild(bool next) {
    // Tab stays among the notices' buttons once the keyboard is there (F6 or Escape leaves).
    if (m_noticeBar && m_noticeBar->isAncestorOf(QApplication::focusWidget()) &&
        !isUnderPresented(m_noticeBar)) {
        TabOrder::moveFocus(TabOrder::inFocusChain(m_noticeBar), next);
        return true;
    }
    for (auto it = m_presented.crbegin(); it != m_presented.crend(); ++it) {
        const QPointer<ViewController> &top = *it;
        // A view that takes no keyboard (one fading out as it is dismissed) keeps no Tab to
        // itself.
        if (!top || !top->isViewLoaded() || !top->view()->isVisible() || !top->view()->isEnabled())
            continue;
        TabOrder::moveFocus(TabOrder::inFocusChain(top->view()), next);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void Window::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_root && m_root->isViewLoaded())
        layOut(m_root->view());
    for (const QPointer<ViewController> &controller : m_presented) {
        if (controller)
            layOut(controller->view());
    }
    for (const QPointer<QWidget> &overlay : m_overlays)
        layOut(overlay);
}

} // namespace platform
