#include "platform/ui/WindowScene.h"

#include "platform/ui/Window.h"

namespace platform {

WindowScene::WindowScene(const QString &sessionRole, QObject *parent)
    : QObject(parent)
    , m_sessionRole(sessionRole) {}

WindowScene::~WindowScene() {
    // The delegate owns the window; it goes first, so that the window forgets a live scene.
    m_delegate.reset();
    if (m_window && m_window->windowScene() == this)
        m_window->setWindowScene(nullptr);
}

void WindowScene::setDelegate(std::unique_ptr<WindowSceneDelegate> delegate) {
    m_delegate = std::move(delegate);
}

Window *WindowScene::window() const {
    return m_window.data();
}

WindowScene *WindowScene::sceneOf(const QWidget *view) {
    const Window *window = view ? Window::windowOf(view) : nullptr;
    return window ? window->windowScene() : nullptr;
}

WindowSceneDelegate *WindowScene::delegateOf(const QWidget *view) {
    WindowScene *scene = sceneOf(view);
    return scene ? scene->delegate() : nullptr;
}

void WindowScene::moveToState(Application::State state) {
    if (state == Application::State::NotRunning) {
        m_state = state;
        return;
    }
    const QList<Application::Event> events = Application::eventsBetween(m_state, state);
    m_state = state;
    for (Application::Event event : events)
        deliver(event);
}

void WindowScene::deliver(Application::Event event) {
    if (!m_delegate)
        return;
    switch (event) {
    case Application::Event::WillResignActive:
        m_delegate->willResignActive(this);
        break;
    case Application::Event::DidEnterBackground:
        m_delegate->didEnterBackground(this);
        break;
    case Application::Event::WillEnterForeground:
        m_delegate->willEnterForeground(this);
        break;
    case Application::Event::DidBecomeActive:
        m_delegate->didBecomeActive(this);
        break;
    }
}

} // namespace platform
