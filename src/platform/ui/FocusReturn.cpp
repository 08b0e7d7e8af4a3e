#include "platform/ui/FocusReturn.h"

#include "platform/ui/TabOrder.h"
#include "platform/ui/Window.h"

#include <QApplication>

namespace platform {

QWidget *FocusReturn::focusIn(const QWidget *window) {
    if (!window)
        return nullptr;
    const QWidget *top = window->window();
    QWidget *focused = QApplication::focusWidget();
    if (focused && focused->window() == top)
        return focused;
    return top->focusWidget();
}

bool FocusReturn::canTakeFocus(const QWidget *control) {
    return control && control->isVisible() && control->isEnabled();
}

QWidget *FocusReturn::clickFocusTarget(QWidget *widget) {
    for (QWidget *candidate = widget; candidate; candidate = candidate->parentWidget()) {
        const QWidget *taker = candidate;
        while (taker->focusProxy())
            taker = taker->focusProxy();
        const auto takesClicks = [](const QWidget *each) {
            return (each->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus;
        };
        if (candidate->isEnabled() && takesClicks(candidate) && takesClicks(taker))
            return candidate;
        if (candidate->isWindow())
            break;
    }
    return nullptr;
}

void FocusReturn::enter(QWidget *view) {
    if (!view)
        return;
    QWidget *now = focusIn(view);
    if (now && (now == view || view->isAncestorOf(now)))
        return;
    if (QWidget *first = TabOrder::inFocusChain(view).value(0))
        first->setFocus(Qt::OtherFocusReason);
    else
        view->setFocus(Qt::OtherFocusReason);
}

void FocusReturn::remember(QWidget *window, const QWidget *except) {
    QWidget *focused = focusIn(window);
    // A view given the focus only to take it from a field (the keyboard hidden before a sheet
    // shows) is no control to come back to: the one before it is.
    if (!focused || focused->focusPolicy() == Qt::NoFocus) {
        if (const Window *top = Window::windowOf(window))
            focused = top->lastFocusedControl();
    }
    if (!focused)
        return;
    if (except && (focused == except || except->isAncestorOf(focused)))
        return;
    m_control = focused;
}

bool FocusReturn::giveBack(const QWidget *leaving) {
    QWidget *control = m_control;
    if (!canTakeFocus(control) || (leaving && leaving->isAncestorOf(control)))
        return false;
    QWidget *now = focusIn(control);
    const bool inLeaving = now && leaving && (now == leaving || leaving->isAncestorOf(now));
    if (now && now != control && !inLeaving && canTakeFocus(now))
        return false;
    if (now != control)
        control->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace platform
