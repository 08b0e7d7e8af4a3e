#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

// Where the keyboard focus goes back to when something shown over a window goes away (a popup,
// an alert, a sheet, a search bar). Remembered as it opens, given back as it closes: when the
// focus is inside what goes, or nowhere in the window, it returns to the control that had it, so
// that the words typed next land where they were going. A window that is not active keeps its
// focus child too, and gets the focus back there when it is activated again.
class FocusReturn {
public:
    // Remembers the control holding the keyboard focus in window (the one it will hold when the
    // window is activated again, while another window is active). Nothing when the focus is
    // inside except, which is what is about to open.
    void remember(QWidget *window, const QWidget *except = nullptr);
    // Gives the focus back to the remembered control when the focus is inside leaving or nowhere
    // in its window and that control can still take it. Returns whether it did.
    bool giveBack(const QWidget *leaving);
    // Remembers control itself, to take the focus once what is on top goes.
    void rememberControl(QWidget *control) { m_control = control; }
    void forget() { m_control = nullptr; }
    QWidget *control() const { return m_control; }

    // Moves the keyboard focus into view (just shown over the rest of its window) unless it is
    // there already: to its first control that takes it by Tab, or else to view itself, so that
    // the keys typed next reach what is on top rather than what lies under it.
    static void enter(QWidget *view);
    // The control of window holding (or, while the window is inactive, keeping) the focus.
    static QWidget *focusIn(const QWidget *window);
    // Whether control can take the keyboard focus now: shown, enabled, in a window.
    static bool canTakeFocus(const QWidget *control);
    // The control a click at a point of widget gives the focus to, as a click on the desktop does:
    // widget itself or the first of its ancestors that takes the focus by a click; null when none.
    static QWidget *clickFocusTarget(QWidget *widget);

private:
    QPointer<QWidget> m_control;
};

} // namespace platform
