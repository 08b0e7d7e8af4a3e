#pragma once

#include "platform/ui/FocusReturn.h"
#include "platform/ui/UserActivity.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace platform {

class Window;

// A controller of one view: made lazily by loadView(), told when it appears and disappears, and
// able to present another controller modally over its window and dismiss it again.
class ViewController : public QObject {
    Q_OBJECT

public:
    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    QWidget *view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    void setView(QWidget *view);

    QString title() const { return m_title; }
    virtual void setTitle(const QString &title);

    // The window that shows the view, if any.
    Window *window() const;

    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }

    virtual bool canBecomeFirstResponder() const { return false; }
    // True for a lock screen: presented over a window, it is the only thing there that takes
    // input, and what is presented meanwhile waits for it to go (see Window).
    virtual bool locksWindow() const { return false; }
    // True for what the user must still see when the controller it was presented over takes
    // itself away (dismissFromPresenter(): an alert shown over a progress alert): it moves down.
    virtual bool staysWhenBelowGoes() const { return false; }
    // Takes the keyboard focus for the view (away from any text field) when allowed.
    bool becomeFirstResponder();
    bool resignFirstResponder();

    // Shows controller over this one's window (over whatever this one presents already). A
    // controller without a QObject parent is owned from then on and deleted after its dismissal.
    // While the window is locked only a lock goes on top at once; anything else is presented
    // once the lock has gone, whoever asks (even the lock: see presentAboveLock()).
    void presentViewController(ViewController *controller, bool animated,
                               std::function<void()> completion = {});
    // For a lock screen's own messages, the one thing that may stand above it: called on the lock
    // (or on what it presents), controller goes on top at once. Called on anything else it is
    // presentViewController().
    void presentAboveLock(ViewController *controller, bool animated,
                          std::function<void()> completion = {});
    // Dismisses what this controller presents (or, when it presents nothing, this controller
    // itself from its presenter), with everything presented above it; the keyboard focus goes
    // back where it was when that was presented. A lock is dismissed only
    // by itself (or by what it presents): dismissing what lies under it leaves it standing,
    // presented from this controller.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    // Takes this controller away from the one that presents it; of what it presents, a lock or
    // what stays when what is below it goes (an alert) moves down, and the rest goes with it.
    void dismissFromPresenter(bool animated, std::function<void()> completion = {});

    // The activity the user is doing in this controller (an empty type: none).
    const UserActivity &userActivity() const { return m_userActivity; }
    void setUserActivity(const UserActivity &activity) { m_userActivity = activity; }

    ViewController *presentedViewController() const { return m_presented; }
    ViewController *presentingViewController() const { return m_presenting; }

Q_SIGNALS:
    void titleChanged(const QString &title);

protected:
    // Makes the view; the default is a plain empty widget.
    virtual void loadView();
    // Called once, after the view has been made.
    virtual void viewDidLoad() {}

private:
    friend class Window;
    void showPresented(ViewController *controller, bool animated, std::function<void()> completion);
    // Presents controller over the topmost controller presented from this one.
    void showOnTop(ViewController *controller, bool animated, std::function<void()> completion);
    // Whether this controller is a window's lock or is presented above it.
    bool isLockOrAbove() const;
    void removePresented(bool animated, std::function<void()> completion);
    // A lock presented somewhere above this controller, unlinked from the one presenting it so
    // that dismissing or deleting what lies under it leaves it standing; owned tells whether that
    // one owned it. adoptLock() presents it from this controller again, without any transition.
    ViewController *takeLockAbove(bool *owned);
    void adoptLock(ViewController *lock, bool owned);

    QPointer<QWidget> m_view;
    QString m_title;
    UserActivity m_userActivity;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    bool m_ownsPresented = false;
    // Where the focus was in the window when this controller was presented.
    FocusReturn m_focusReturn;
};

} // namespace platform
