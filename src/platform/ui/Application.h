#pragma once

#include "platform/ui/ApplicationDelegate.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class QTimer;

namespace platform {

class Window;
class WindowScene;

// The per-process application object: owns the life-cycle state, tells the delegate about its
// changes, keeps the list of windows and the application-wide status-bar and badge state.
//
// Qt's application state, the minimising of every window and the end of the event loop are
// mapped to the life-cycle calls: active -> inactive is a resign, every window minimised or
// hidden is the background, and the application quitting is termination.
//
// An application that declares window scenes (setSupportsScenes) on system version 13 or later
// connects one scene at launch; from then on the moves between foreground and background go to
// the scene delegates (each scene follows the application and its own window), while the
// application delegate keeps launch and termination.
//
// It also keeps the second click of a double-click where the first one acted (SecondClickGuard).
class Application : public QObject {
    Q_OBJECT

public:
    enum class State { NotRunning, Active, Inactive, Background };
    enum class Event { WillResignActive, DidEnterBackground, WillEnterForeground, DidBecomeActive };
    enum class Orientation {
        Portrait = 1,
        PortraitUpsideDown = 2,
        LandscapeRight = 3,
        LandscapeLeft = 4
    };

    // Made once, after the QApplication; shared() answers it from then on (null before).
    explicit Application(QObject *parent = nullptr);
    ~Application() override;

    static Application *shared();

    ApplicationDelegate *delegate() const { return m_delegate; }
    void setDelegate(ApplicationDelegate *delegate) { m_delegate = delegate; }

    // Runs the delegate's launch, then enters the active state.
    bool launch(const QVariantMap &launchOptions = {});
    // URLs and continued activities go to the scene of the key window (else the first scene)
    // while scenes are connected, else to the application delegate. While that window is
    // locked they wait, and go where they belong once it is unlocked.
    bool openURL(const QUrl &url, const QVariantMap &options = {});
    bool continueUserActivity(const UserActivity &activity);
    // The window that URLs and activities go to now (none before launch).
    Window *targetWindow() const;
    // Runs action at once, or, while the window that URLs go to is locked, after its unlock;
    // a request asked for again while it waits is carried out once (see Window).
    void performWhenUnlocked(std::function<void()> action, const QString &request = {});
    // Ends the application: every scene goes to the background and disconnects, then the
    // delegate's termination runs, once.
    void terminate();
    // Quits as the desktop's Quit command does: every window closes, the event loop stops, and
    // termination runs as the loop ends. The one road out for the Quit key and the last window
    // closing. The quit guard is asked first: it may keep the application running, and say why
    // in a window.
    static void quit();
    // Quits without asking the guard.
    static void quitAnyway();
    // Asked before the application quits, with the window the user quits from: true lets it
    // quit; false keeps it running (the guard has said why, in that window).
    using QuitGuard = std::function<bool(Window *window)>;
    void setQuitGuard(QuitGuard guard) { m_quitGuard = std::move(guard); }
    // What the guard says (true without one).
    bool mayQuit(Window *window) const;
    // The session ends the application (a logout, a shutdown: a termination signal), which will
    // not wait for its windows: each keeps what it holds now, while it can still say what it
    // could not keep (sessionEnding). False when something could be kept nowhere; its window
    // says so.
    bool keepEverythingAsTheSessionEnds();

    // The application declares window scenes (as a bundle's scene manifest does).
    void setSupportsScenes(bool supports) { m_supportsScenes = supports; }
    // Scenes are in use: declared, and the system is version 13 or later. This is the one test
    // of which road the program takes: window scenes, or the application delegate alone.
    bool usesScenes() const;
    // usesScenes() of the application object; false while there is none.
    static bool scenesInUse();
    // Connects a new scene for a session of role: asks the delegate for its configuration, makes
    // the scene and its delegate, lets the delegate connect it, then moves it to the state its
    // window allows. Null when there is no application delegate.
    WindowScene *connectScene(const QString &sessionRole, const QVariantMap &options = {});
    // Sends scene to the background, tells its delegate it disconnected, and deletes it later.
    void disconnectScene(WindowScene *scene);
    QList<WindowScene *> connectedScenes() const;

    State state() const { return m_state; }
    // Moves to state, telling the delegate every step on the way, in order.
    void moveToState(State state);
    // The delegate calls that lead from one state to another.
    static QList<Event> eventsBetween(State from, State to);

    QList<Window *> windows() const;
    Window *keyWindow() const;

    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden);
    int statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyle(int style) { m_statusBarStyle = style; }
    // Landscape when the key window is wider than tall.
    Orientation statusBarOrientation() const;

    qint64 applicationIconBadgeNumber() const { return m_badgeNumber; }
    void setApplicationIconBadgeNumber(qint64 number);

    // Time asked for to finish work in the background. A desktop process is not suspended, but
    // the work still gets a bounded allowance: when it runs out before the task is ended, the
    // expiration handler runs (and must end the task). Identifiers are never 0.
    using BackgroundTaskIdentifier = quint64;
    static constexpr BackgroundTaskIdentifier InvalidBackgroundTask = 0;
    static constexpr int DefaultBackgroundTimeAllowanceMs = 180 * 1000;
    BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler = {});
    void endBackgroundTask(BackgroundTaskIdentifier task);
    bool isBackgroundTaskRunning(BackgroundTaskIdentifier task) const;
    int backgroundTaskCount() const { return int(m_backgroundTasks.size()); }
    void setBackgroundTimeAllowance(int ms) { m_backgroundTimeAllowanceMs = ms; }

    // Windows announce themselves.
    void addWindow(Window *window);
    void removeWindow(Window *window);
    void setKeyWindow(Window *window);

Q_SIGNALS:
    void statusBarHiddenChanged(bool hidden);
    void badgeNumberChanged(qint64 number);
    // The application returns from the background (after its delegate or scenes were told).
    void willEnterForeground();
    // The application became active again (after its delegate or scenes were told).
    void didBecomeActive();
    // Sent by keepEverythingAsTheSessionEnds() (connect directly): a receiver that could keep
    // what it holds nowhere sets *keptNowhere, and says so in its window.
    void sessionEnding(bool *keptNowhere);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void qtStateChanged(Qt::ApplicationState state);
    void deliver(Event event);
    void followWindows();
    bool everyWindowMinimised() const;
    void followScenes();
    State stateFor(const WindowScene *scene) const;
    WindowScene *targetScene() const;
    void expireBackgroundTask(BackgroundTaskIdentifier task);

    ApplicationDelegate *m_delegate = nullptr;
    State m_state = State::NotRunning;
    bool m_terminated = false;
    QuitGuard m_quitGuard;
    QList<QPointer<Window>> m_windows;
    QPointer<Window> m_keyWindow;
    bool m_statusBarHidden = false;
    int m_statusBarStyle = 0;
    qint64 m_badgeNumber = 0;
    bool m_supportsScenes = false;
    QList<QPointer<WindowScene>> m_scenes;
    QHash<BackgroundTaskIdentifier, QTimer *> m_backgroundTasks;
    QHash<BackgroundTaskIdentifier, std::function<void()>> m_expirationHandlers;
    BackgroundTaskIdentifier m_lastBackgroundTask = InvalidBackgroundTask;
    int m_backgroundTimeAllowanceMs = DefaultBackgroundTimeAllowanceMs;
};

} // namespace platform
