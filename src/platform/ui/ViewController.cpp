#include "platform/ui/ViewController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/SecondClickGuard.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QWidget>

namespace platform {

namespace {
constexpr double PresentationDuration = 0.25;
}

ViewController::ViewController(QObject *parent)
    : QObject(parent) {}

ViewController::~ViewController() {
    bool lockOwned = false;
    ViewController *lock = m_presenting ? takeLockAbove(&lockOwned) : nullptr;
    if (m_presented && m_ownsPresented)
        delete m_presented.data();
    ViewController *presenting = m_presenting;
    if (presenting && presenting->m_presented == this) {
        presenting->m_presented = nullptr;
        presenting->m_ownsPresented = false;
    }
    if (lock && presenting)
        presenting->adoptLock(lock, lockOwned);
    if (Window *window = this->window())
        window->detachPresented(this);
    delete m_view.data();
}

QWidget *ViewController::view() {
    if (!m_view) {
        loadView();
        if (!m_view)
            m_view = new QWidget();
        SecondClickGuard::markScreen(m_view);
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(QWidget *view) {
    if (m_view == view)
        return;
    QWidget *old = m_view;
    m_view = view;
    SecondClickGuard::markScreen(view);
    if (old && old->parent() == nullptr)
        old->deleteLater();
}

void ViewController::loadView() {
    m_view = new QWidget();
}

void ViewController::setTitle(const QString &title) {
    if (m_title == title && !title.isNull())
        return;
    m_title = title;
    Q_EMIT titleChanged(title);
}

Window *ViewController::window() const {
    return m_view ? Window::windowOf(m_view) : nullptr;
}

bool ViewController::becomeFirstResponder() {
    if (!canBecomeFirstResponder())
        return false;
    QWidget *target = view();
    if (QWidget *focused = QApplication::focusWidget(); focused && focused != target)
        focused->clearFocus();
    // Focused without taking clicks or Tab: a click on a bare part of the view, or on a button,
    // leaves the focus where it is rather than moving it to the view.
    target->setFocus(Qt::OtherFocusReason);
    return true;
}

bool ViewController::resignFirstResponder() {
    if (m_view && m_view->hasFocus())
        m_view->clearFocus();
    return true;
}

bool ViewController::isLockOrAbove() const {
    for (const ViewController *below = this; below; below = below->m_presenting) {
        if (below->locksWindow())
            return true;
    }
    return false;
}

ViewController *ViewController::takeLockAbove(bool *owned) {
    ViewController *lock = m_presented;
    while (lock && !lock->locksWindow())
        lock = lock->m_presented;
    if (!lock)
        return nullptr;
    ViewController *under = lock->m_presenting;
    *owned = under->m_ownsPresented;
    under->m_presented = nullptr;
    under->m_ownsPresented = false;
    lock->m_presenting = nullptr;
    // Out of what may be deleted next.
    if (*owned)
        lock->setParent(nullptr);
    return lock;
}

void ViewController::adoptLock(ViewController *lock, bool owned) {
    m_presented = lock;
    m_ownsPresented = owned;
    lock->m_presenting = this;
    if (owned)
        lock->setParent(this);
}

void ViewController::presentViewController(ViewController *controller, bool animated,
                                           std::function<void()> completion) {
    if (!controller || controller == this)
        return;
    Window *window = this->window();
    if (window && window->isLocked() && !controller->locksWindow()) {
        // Kept by the window until then, so that nothing is lost if this one goes first.
        const bool unowned = controller->parent() == nullptr;
        if (unowned)
            controller->setParent(window);
        QPointer<ViewController> self(this);
        QPointer<ViewController> waiting(controller);
        QPointer<Window> lockedWindow(window);
        window->performWhenUnlocked([self, waiting, lockedWindow, unowned, animated, completion]() {
            if (!waiting)
                return;
            // From the window's root when the one that asked has left the window (the lock).
            ViewController *presenter = self && self->window() == lockedWindow ? self.data()
                                        : lockedWindow ? lockedWindow->rootViewController()
                                                       : nullptr;
            if (!presenter) {
                if (unowned)
                    waiting->deleteLater();
                return;
            }
            if (unowned)
                waiting->setParent(nullptr);
            presenter->presentViewController(waiting, animated, completion);
        });
        return;
    }
    showOnTop(controller, animated, std::move(completion));
}

void ViewController::presentAboveLock(ViewController *controller, bool animated,
                                      std::function<void()> completion) {
    if (!controller || controller == this)
        return;
    if (!isLockOrAbove()) {
        presentViewController(controller, animated, std::move(completion));
        return;
    }
    showOnTop(controller, animated, std::move(completion));
}

void ViewController::showOnTop(ViewController *controller, bool animated,
                               std::function<void()> completion) {
    ViewController *presenter = this;
    while (presenter->m_presented)
        presenter = presenter->m_presented;
    presenter->showPresented(controller, animated, std::move(completion));
}

void ViewController::showPresented(ViewController *controller, bool animated,
                                   std::function<void()> completion) {
    m_presented = controller;
    controller->m_presenting = this;
    m_ownsPresented = controller->parent() == nullptr;
    if (m_ownsPresented)
        controller->setParent(this);
    Window *window = this->window();
    QWidget *presentedView = controller->view();
    // A lock gives the focus back itself (see Window).
    if (window && !controller->locksWindow())
        controller->m_focusReturn.remember(window, presentedView);
    controller->viewWillAppear(animated);
    if (window) {
        window->attachPresented(controller);
        if (!controller->locksWindow())
            FocusReturn::enter(presentedView);
        if (animated && Animation::animationsEnabled()) {
            Animation::fade(presentedView, 0.0, 0);
            Animation::fade(presentedView, 1.0, PresentationDuration);
        }
    }
    QPointer<ViewController> guard(controller);
    auto finish = [guard, animated, completion]() {
        if (guard)
            guard->viewDidAppear(animated);
        if (completion)
            completion();
    };
    if (animated && Animation::animationsEnabled())
        Animation::animate(PresentationDuration, 0, Animation::Curve::EaseInOut, {},
                           [finish](bool) { finish(); });
    else
        finish();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    if (m_presented) {
        // Only the lock itself (or what it presents) ends the lock; from below it stays.
        if (m_presented->locksWindow() && !isLockOrAbove()) {
            if (completion)
                completion();
            return;
        }
        removePresented(animated, std::move(completion));
        return;
    }
    if (m_presenting) {
        m_presenting->removePresented(animated, std::move(completion));
        return;
    }
    if (completion)
        completion();
}

void ViewController::dismissFromPresenter(bool animated, std::function<void()> completion) {
    ViewController *presenter = m_presenting;
    if (!presenter) {
        if (completion)
            completion();
        return;
    }
    // What this one presents and must stay (an alert) is unlinked first, then moves down.
    ViewController *staying = m_presented;
    const bool owned = m_ownsPresented;
    if (staying && staying->staysWhenBelowGoes() && !staying->locksWindow()) {
        m_presented = nullptr;
        m_ownsPresented = false;
        staying->m_presenting = nullptr;
        if (owned)
            staying->setParent(nullptr);
    } else {
        staying = nullptr;
    }
    presenter->removePresented(animated, std::move(completion));
    if (staying)
        presenter->adoptLock(staying, owned);
}

void ViewController::removePresented(bool animated, std::function<void()> completion) {
    QPointer<ViewController> controller = m_presented;
    if (!controller) {
        if (completion)
            completion();
        return;
    }
    // A lock presented above what goes stays: it moves down onto this controller.
    bool lockOwned = false;
    ViewController *lock = controller->takeLockAbove(&lockOwned);
    if (controller->m_presented)
        controller->removePresented(false, {});
    const bool owned = m_ownsPresented;
    m_presented = nullptr;
    m_ownsPresented = false;
    controller->m_presenting = nullptr;
    if (lock)
        adoptLock(lock, lockOwned);
    // Before the view goes: typing goes on where it was before, even while the view fades out.
    if (controller->isViewLoaded())
        controller->m_focusReturn.giveBack(controller->view());
    controller->viewWillDisappear(animated);
    const bool fades = animated && Animation::animationsEnabled() && controller->isViewLoaded();
    // While it fades out the view takes no keyboard: Tab goes round what stays.
    const bool wasEnabled = fades && !controller->view()->testAttribute(Qt::WA_ForceDisabled);
    if (fades)
        controller->view()->setEnabled(false);
    auto finish = [controller, owned, animated, completion, fades, wasEnabled]() {
        if (controller) {
            if (Window *window = controller->window())
                window->detachPresented(controller);
            if (fades)
                controller->view()->setEnabled(wasEnabled);
            controller->viewDidDisappear(animated);
            if (owned)
                controller->deleteLater();
        }
        if (completion)
            completion();
    };
    if (fades)
        Animation::fade(controller->view(), 0.0, PresentationDuration, 0,
                        Animation::Curve::EaseInOut, [finish](bool) { finish(); });
    else
        finish();
}

} // namespace platform
