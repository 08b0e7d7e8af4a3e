#include "platform/ui/Application.h"

#include "platform/Device.h"
#include "platform/KeychainAccess.h"
#include "platform/ui/SecondClickGuard.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace platform {

namespace {
Application *g_shared = nullptr;
}

Application::Application(QObject *parent)
    : QObject(parent) {
    Q_ASSERT(!g_shared);
    g_shared = this;
    new SecondClickGuard(this);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, &Application::qtStateChanged);
        connect(app, &QCoreApplication::aboutToQuit, this, &Application::terminate);
    }
}

Application::~Application() {
    if (g_shared == this)
        g_shared = nullptr;
}

Application *Application::shared() {
    return g_shared;
}

bool Application::launch(const QVariantMap &launchOptions) {
    bool launched = true;
    if (m_delegate)
        launched = m_delegate->didFinishLaunching(launchOptions);
    m_state = State::Inactive;
    if (usesScenes()) {
        // The scene's delegate hears of its activation; the application delegate does not.
        m_state = State::Active;
        connectScene(WindowSceneSessionRoleApplication, launchOptions);
    } else {
        moveToState(State::Active);
    }
    return launched;
}

WindowScene *Application::targetScene() const {
    const QList<WindowScene *> scenes = connectedScenes();
    if (scenes.isEmpty())
        return nullptr;
    WindowScene *target = m_keyWindow ? m_keyWindow->windowScene() : nullptr;
    if (!target || !scenes.contains(target))
        target = scenes.first();
    return target;
}

Window *Application::targetWindow() const {
    if (WindowScene *target = targetScene())
        return target->window();
    if (m_keyWindow)
        return m_keyWindow;
    return m_windows.isEmpty() ? nullptr : m_windows.first().data();
}

void Application::performWhenUnlocked(std::function<void()> action, const QString &request) {
    if (Window *window = targetWindow())
        window->performWhenUnlocked(std::move(action), request);
    else if (action)
        action();
}

bool Application::openURL(const QUrl &url, const QVariantMap &options) {
    if (!url.isValid())
        return false;
    // Nothing acts behind a lock: the URL is handled once the window it goes to is unlocked.
    if (Window *window = targetWindow(); window && window->isLocked()) {
        QPointer<Application> self(this);
        window->performWhenUnlocked(
            [self, url, options]() {
                if (self)
                    self->openURL(url, options);
            },
            QStringLiteral("url ") + url.toString());
        return true;
    }
    if (WindowScene *target = targetScene()) {
        if (!target->delegate())
            return false;
        target->delegate()->openURLContexts(target, {url});
        return true;
    }
    if (!m_delegate)
        return false;
    return m_delegate->openURL(url, options);
}

bool Application::continueUserActivity(const UserActivity &activity) {
    if (activity.activityType.isEmpty())
        return false;
    if (Window *window = targetWindow(); window && window->isLocked()) {
        QPointer<Application> self(this);
        window->performWhenUnlocked(
            [self, activity]() {
                if (self)
                    self->continueUserActivity(activity);
            },
            QStringLiteral("activity ") + activity.activityType);
        return true;
    }
    if (WindowScene *target = targetScene()) {
        if (!target->delegate())
            return false;
        target->delegate()->continueUserActivity(target, activity);
        return true;
    }
    return m_delegate && m_delegate->continueUserActivity(activity);
}

Application::BackgroundTaskIdentifier
Application::beginBackgroundTask(std::function<void()> expirationHandler) {
    const BackgroundTaskIdentifier task = ++m_lastBackgroundTask;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, task]() { expireBackgroundTask(task); });
    m_backgroundTasks.insert(task, timer);
    m_expirationHandlers.insert(task, std::move(expirationHandler));
    timer->start(m_backgroundTimeAllowanceMs);
    return task;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier task) {
    if (QTimer *timer = m_backgroundTasks.take(task))
        timer->deleteLater();
    m_expirationHandlers.remove(task);
}

bool Application::isBackgroundTaskRunning(BackgroundTaskIdentifier task) const {
    return m_backgroundTasks.contains(task);
}

void Application::expireBackgroundTask(BackgroundTaskIdentifier task) {
    const std::function<void()> handler = m_expirationHandlers.value(task);
    if (handler)
        handler();
    // A handler that forgot to end its task does not keep it alive.
    endBackgroundTask(task);
}

bool Application::usesScenes() const {
    return m_supportsScenes && Device::systemVersion() >= 13.0;
}

bool Application::scenesInUse() {
    const Application *application = shared();
    return application && application->usesScenes();
}

WindowScene *Application::connectScene(const QString &sessionRole, const QVariantMap &options) {
    if (!m_delegate || m_terminated)
        return nullptr;
    const SceneConfiguration configuration =
        m_delegate->configurationForConnectingSceneSession(sessionRole, options);
    auto *scene =
        new WindowScene(configuration.role.isEmpty() ? sessionRole : configuration.role, this);
    if (configuration.makeDelegate)
        scene->setDelegate(configuration.makeDelegate());
    m_scenes.append(scene);
    if (scene->delegate())
        scene->delegate()->willConnect(scene, scene->sessionRole(), options);
    // Connected and not yet shown: the window decides where it goes from here.
    scene->m_state = State::Background;
    if (m_state != State::NotRunning)
        scene->moveToState(stateFor(scene));
    return scene;
}

void Application::disconnectScene(WindowScene *scene) {
    if (!scene || !m_scenes.contains(scene))
        return;
    m_scenes.removeAll(scene);
    scene->moveToState(State::Background);
    scene->moveToState(State::NotRunning);
    if (scene->delegate())
        scene->delegate()->didDisconnect(scene);
    if (Window *window = scene->window())
        window->hide();
    scene->deleteLater();
}

QList<WindowScene *> Application::connectedScenes() const {
    QList<WindowScene *> result;
    for (const QPointer<WindowScene> &scene : m_scenes) {
        if (scene)
            result.append(scene);
    }
    return result;
}

Application::State Application::stateFor(const WindowScene *scene) const {
    const Window *window = scene->window();
    if (m_state == State::Background || !window || !window->isVisible() || window->isMinimized())
        return State::Background;
    return m_state;
}

void Application::followScenes() {
    for (WindowScene *scene : connectedScenes()) {
        if (scene->activationState() != State::NotRunning)
            scene->moveToState(stateFor(scene));
    }
}

void Application::terminate() {
    if (m_terminated)
        return;
    // Leaving ends like a move to the background: each scene saves what it shows.
    for (WindowScene *scene : connectedScenes()) {
        disconnectScene(scene);
        delete scene;
    }
    m_terminated = true;
    if (m_delegate)
        m_delegate->willTerminate();
    // What the keychain can take now is written; what it cannot is not waited for.
    KeychainAccess::shared().writePendingBeforeQuit();
    m_state = State::NotRunning;
}

void Application::quit() {
    const Application *application = shared();
    if (application && !application->mayQuit(application->keyWindow()))
        return;
    QCoreApplication::quit();
}

void Application::quitAnyway() {
    QCoreApplication::quit();
}

bool Application::mayQuit(Window *window) const {
    return !m_quitGuard || m_quitGuard(window);
}

bool Application::keepEverythingAsTheSessionEnds() {
    bool keptNowhere = false;
    Q_EMIT sessionEnding(&keptNowhere);
    return !keptNowhere;
}

QList<Application::Event> Application::eventsBetween(State from, State to) {
    if (from == to || from == State::NotRunning || to == State::NotRunning)
        return {};
    switch (to) {
    case State::Active:
        if (from == State::Background)
            return {Event::WillEnterForeground, Event::DidBecomeActive};
        return {Event::DidBecomeActive};
    case State::Inactive:
        if (from == State::Background)
            return {Event::WillEnterForeground};
        return {Event::WillResignActive};
    case State::Background:
        if (from == State::Active)
            return {Event::WillResignActive, Event::DidEnterBackground};
        return {Event::DidEnterBackground};
    case State::NotRunning:
        break;
    }
    return {};
}

void Application::moveToState(State state) {
    if (m_terminated)
        return;
    const QList<Event> events = eventsBetween(m_state, state);
    if (m_state == State::NotRunning)
        return;
    m_state = state;
    if (!connectedScenes().isEmpty())
        followScenes();
    else
        for (Event event : events)
            deliver(event);
    if (events.contains(Event::WillEnterForeground))
        Q_EMIT willEnterForeground();
    if (events.contains(Event::DidBecomeActive))
        Q_EMIT didBecomeActive();
}

void Application::deliver(Event event) {
    if (!m_delegate)
        return;
    switch (event) {
    case Event::WillResignActive:
        m_delegate->willResignActive();
        break;
    case Event::DidEnterBackground:
        m_delegate->didEnterBackground();
        break;
    case Event::WillEnterForeground:
        m_delegate->willEnterForeground();
        break;
    case Event::DidBecomeActive:
        m_delegate->didBecomeActive();
        break;
    }
}

void Application::qtStateChanged(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive:
        moveToState(State::Active);
        break;
    case Qt::ApplicationInactive:
        moveToState(everyWindowMinimised() ? State::Background : State::Inactive);
        break;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        moveToState(State::Background);
        break;
    }
}

bool Application::everyWindowMinimised() const {
    bool any = false;
    for (const QPointer<Window> &window : m_windows) {
        if (!window || !window->isVisible())
            continue;
        any = true;
        if (!window->isMinimized())
            return false;
    }
    return any;
}

void Application::followWindows() {
    if (m_state == State::NotRunning)
        return;
    if (everyWindowMinimised())
        moveToState(State::Background);
    else if (m_state == State::Background)
        moveToState(State::Inactive);
}

bool Application::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::WindowStateChange:
        followWindows();
        followScenes();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        followScenes();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QList<Window *> Application::windows() const {
    QList<Window *> result;
    for (const QPointer<Window> &window : m_windows) {
        if (window)
            result.append(window);
    }
    return result;
}

Window *Application::keyWindow() const {
    return m_keyWindow;
}

void Application::addWindow(Window *window) {
    if (!window || m_windows.contains(window))
        return;
    m_windows.append(window);
    window->installEventFilter(this);
}

void Application::removeWindow(Window *window) {
    m_windows.removeAll(window);
    m_windows.removeAll(nullptr);
    if (m_keyWindow == window)
        m_keyWindow = nullptr;
}

void Application::setKeyWindow(Window *window) {
    m_keyWindow = window;
}

void Application::setStatusBarHidden(bool hidden) {
    if (m_statusBarHidden == hidden)
        return;
    m_statusBarHidden = hidden;
    Q_EMIT statusBarHiddenChanged(hidden);
}

Application::Orientation Application::statusBarOrientation() const {
    const Window *window = m_keyWindow;
    if (!window && !m_windows.isEmpty())
        window = m_windows.first();
    if (window && window->width() > window->height())
        return Orientation::LandscapeRight;
    return Orientation::Portrait;
}

void Application::setApplicationIconBadgeNumber(qint64 number) {
    if (m_badgeNumber == number)
        return;
    m_badgeNumber = number;
    Q_EMIT badgeNumberChanged(number);
}

} // namespace platform
