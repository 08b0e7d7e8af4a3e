#pragma once

#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform {

class NoticeBar;
class WindowScene;

// A top-level window showing one root view controller. Controllers presented over the root and
// overlays (launch covers) are stacked above the root's view in that order; swapping the root
// keeps them where they are, so a lock screen stays above whatever root comes next.
//
// While a presented controller that locks the window (a lock screen) is shown, it is the only
// thing in the window that takes input: everything under it is hidden and disabled, so neither
// the mouse, the keyboard, a shortcut nor a screen reader reaches it (not even one that asks for
// objects by their paths: see ConcealedAccessible), and the keyboard focus is taken back
// whenever it lands elsewhere in the window. What is presented meanwhile, and what is
// handed to performWhenUnlocked(), waits for the lock to go, and then comes in the order given.
//
// Tab and Shift+Tab stay within what is presented on top (an alert, a sheet), as in a dialog.
//
// Every window has the desktop's Quit command (Ctrl+Q), which quits the application.
//
// Notices of what happened without the user asking stand in a bar at the window's top
// (noticeBar()); the root's view makes room below it, and what is presented goes over both.
class Window : public QWidget {
    Q_OBJECT

public:
    // The narrowest window that counts as filling the screen.
    static constexpr int FullScreenMinimumWidth = 768;

    explicit Window(QWidget *parent = nullptr);
    ~Window() override;

    ViewController *rootViewController() const { return m_root; }
    void setRootViewController(ViewController *controller);

    // Swaps the root under a snapshot of the window as it looks now, then dissolves the snapshot
    // over duration seconds after delay seconds.
    void transitionToRootViewController(ViewController *controller, double delay, double duration);

    void makeKeyAndVisible();

    // The window is wide enough to show the folder list and the editor side by side.
    bool fillsScreen() const;
    // A view counts as filling when it is in no window.
    static bool viewFillsScreen(const QWidget *view);

    // The scene the window belongs to (null when none); a scene has one window.
    WindowScene *windowScene() const;
    void setWindowScene(WindowScene *scene);

    // A picture of the window's current contents, as a view ready to be placed over another.
    QWidget *snapshotView();

    // Lays view over everything else in the window until it is deleted.
    void addOverlay(QWidget *view);

    // The bar of the window's notices, made on first use; F6 moves the keyboard to it and back.
    NoticeBar *noticeBar();

    // The Window that shows view, if any.
    static Window *windowOf(const QWidget *view);

    QList<ViewController *> presentedControllers() const;

    bool isLocked() const { return !m_lock.isNull(); }
    ViewController *lockingController() const { return m_lock; }
    // Runs action at once, or, while the window is locked, after the unlock. request names what
    // is asked for (a URL, an activity): one asked for again while it waits is carried out once.
    void performWhenUnlocked(std::function<void()> action, const QString &request = {});
    // The control of this window that held the keyboard focus last (one that takes it by Tab or
    // a click, not a view given the focus to take it from a field): where the focus goes back to
    // when it was taken away meanwhile.
    QWidget *lastFocusedControl() const { return m_lastFocusedControl; }
    // Whether view is one the lock hides and keeps out of reach.
    bool isUnderLock(const QWidget *view) const;
    // Whether widget (of this window) is out of reach of everything but the user's unlock: the
    // window is locked, and widget is neither the lock nor something the lock presents.
    bool keepsOutOfReach(const QWidget *widget) const;
    // Whether some window of the process is locked; whether one the user can see is.
    static bool anyLocked();
    static bool anyShownLocked();
    // Whether view (a view of this window) lies under what the window presents on top (a sheet,
    // an alert, the lock), which covers it and takes every click and key meant for it.
    bool isUnderPresented(const QWidget *view) const;

Q_SIGNALS:
    // What performWhenUnlocked() was handed waits for the unlock (or was found waiting already):
    // the turn a request, a command or a presentation takes while the window is locked.
    void heldUntilUnlocked();
    // What the window shows changed: its root, what is presented over it, its lock (sent at
    // once as it locks, before anything else can happen).
    void shownChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Closing the last window shown quits: the application's quit guard is asked first.
    void closeEvent(QCloseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class ViewController;
    void addQuitAction();
    void addNoticeAction();
    // Lays the notices out at the top; returns where the root's view goes, below them.
    QRect placeNoticeBar();
    void attachPresented(ViewController *controller);
    void detachPresented(ViewController *controller);
    void restack();
    void layOut(QWidget *view);
    void lock(ViewController *controller);
    void unlock();
    void runWaitingForUnlock();
    // Where the keyboard is nowhere shown in the window once what stood on top has gone (the
    // control that had it went meanwhile), it goes to the first control of what is on top now,
    // so that the keys typed next reach something the user sees.
    void keepKeyboardInSight();
    // An alert on top keeps the keyboard: a control beneath it that takes the focus meanwhile (a
    // view shown under the alert, such as a document opened as the alert came up) gets it back
    // once the alert is answered. Whether the focus was taken back.
    bool keepKeyboardOnAlert(QWidget *now);
    // Hides and disables a view under the lock, to be given back at the unlock.
    void keepUnderLock(QWidget *view);
    // Whether widget belongs to the lock or to what the lock presents over itself.
    bool isAtOrAboveLock(const QWidget *widget) const;
    void takeFocusBack(QWidget *now);

    QPointer<ViewController> m_root;
    QList<QPointer<ViewController>> m_presented;
    QList<QPointer<QWidget>> m_overlays;
    NoticeBar *m_noticeBar = nullptr; // a child of the window
    QPointer<WindowScene> m_scene;
    QPointer<ViewController> m_lock;
    // The views the lock hid and disabled, and where the keyboard focus was before it came.
    struct UnderLock {
        QPointer<QWidget> view;
        bool wasEnabled = true;
    };
    QList<UnderLock> m_underLock;
    QPointer<QWidget> m_focusBeforeLock;
    QPointer<QWidget> m_lastFocusedControl;
    QMetaObject::Connection m_focusGuard;
    struct Waiting {
        QString request;
        std::function<void()> action;
    };
    QList<Waiting> m_waitingForUnlock;
};

} // namespace platform
