#pragma once

#include "platform/ui/ViewController.h"

#include <QHash>
#include <QList>
#include <QPointer>

class QAction;
class QLabel;
class QShortcut;
class QStackedWidget;
class QToolBar;
class QToolButton;

namespace platform {

// A stack of controllers under a bar with the top controller's title, a Back button and the top
// controller's right-hand button, over an optional toolbar with the top controller's items. The
// navigation controller owns the controllers on its stack; a popped controller goes back to the
// parent it had before it was pushed (the Back button deletes it when it had none).
//
// Appearance calls reach the top controller when the stack itself appears or disappears, and a
// push or pop tells the controllers involved only while the stack is on screen.
//
// The keyboard, where it is in the stack's view (or nowhere in its window): a push takes it into
// the screen pushed; a pop gives it back to the control that had it when that screen was pushed
// (the row that opened it, say), else into the screen now on top.
class NavigationController : public ViewController {
    Q_OBJECT

public:
    explicit NavigationController(ViewController *rootViewController = nullptr,
                                  QObject *parent = nullptr);

    void pushViewController(ViewController *controller, bool animated);
    // Removes the top controller (never the root one) and returns it; the caller owns it.
    ViewController *popViewController(bool animated);

    QList<ViewController *> viewControllers() const;
    ViewController *topViewController() const;

    // The navigation controller whose stack holds controller, if any.
    static NavigationController *of(const ViewController *controller);

    // The button at the right of the bar while controller is on top (null: none). The action is
    // not owned; give it controller as parent so that it goes with it.
    void setRightBarButtonItem(ViewController *controller, QAction *item);
    QAction *rightBarButtonItem(const ViewController *controller) const;
    // The toolbar items shown while controller is on top (not owned, as above).
    void setToolbarItems(ViewController *controller, const QList<QAction *> &items, bool animated);
    QList<QAction *> toolbarItems(const ViewController *controller) const;
    void setToolbarHidden(bool hidden, bool animated);
    bool isToolbarHidden() const { return m_toolbarHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);
    bool isNavigationBarHidden() const { return m_navigationBarHidden; }
    // For a sheet whose right-hand button closes it (Close, Done): Escape, pressed anywhere in
    // the sheet, presses that button, as it closes a dialog on the desktop; on a screen without
    // one, the button of the nearest screen below it.
    void setEscapePressesRightButton(bool presses);

    // The bar's title and button, for tests and screenshots.
    QString shownTitle() const;
    QToolButton *rightButton() const { return m_rightButton; }
    QToolBar *toolbar() const { return m_toolbar; }

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    void loadView() override;

private:
    void showTop(bool animated);
    void showBarItems();
    // Whether the keyboard is in the stack's view, or nowhere in its window.
    bool keyboardIsHere();
    // Gives the keyboard to the screen of controller: to the screen's view where that hands it
    // on by itself (a table to the row that had it last), else to its first control.
    static void giveKeyboardTo(ViewController *controller);
    // Where the navigation stands in its own appearance. A screen pushed or popped to while it
    // is still coming on screen is told it will appear, like the one it replaces was.
    enum class Appearance { Off, Appearing, On };

    QList<QPointer<ViewController>> m_stack;
    QHash<const ViewController *, QPointer<QObject>> m_parentsBeforePush;
    QHash<const ViewController *, QPointer<QAction>> m_rightItems;
    QHash<const ViewController *, QList<QPointer<QAction>>> m_toolbarItems;
    // Where the keyboard was when each controller was pushed.
    QHash<const ViewController *, FocusReturn> m_focusBeforePush;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_bar = nullptr;
    QLabel *m_titleLabel = nullptr;
    QToolButton *m_backButton = nullptr;
    QToolButton *m_rightButton = nullptr;
    QToolBar *m_toolbar = nullptr;
    bool m_toolbarHidden = true;
    bool m_navigationBarHidden = false;
    QShortcut *m_escape = nullptr;
    bool m_escapePressesRightButton = false;
    Appearance m_appearance = Appearance::Off;
};

} // namespace platform
