#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/WindowSceneDelegate.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace platform {

class Window;

// One window of the application with its own life cycle: made by the Application when a session
// connects, it owns its delegate (which owns the window) and follows its window into the
// background when the window is hidden or minimised.
class WindowScene : public QObject {
    Q_OBJECT

public:
    WindowScene(const QString &sessionRole, QObject *parent = nullptr);
    ~WindowScene() override;

    QString sessionRole() const { return m_sessionRole; }
    WindowSceneDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(std::unique_ptr<WindowSceneDelegate> delegate);

    // The window attached to the scene (Window::setWindowScene), if any.
    Window *window() const;

    // NotRunning until connected; then Active, Inactive or Background.
    Application::State activationState() const { return m_state; }

    // The scene of the window that shows view; null for a view in no window or in a window that
    // belongs to no scene.
    static WindowScene *sceneOf(const QWidget *view);
    static WindowSceneDelegate *delegateOf(const QWidget *view);

private:
    friend class Application;
    friend class Window;
    // Moves to state, telling the delegate every step on the way, in order.
    void moveToState(Application::State state);
    void deliver(Application::Event event);

    QString m_sessionRole;
    std::unique_ptr<WindowSceneDelegate> m_delegate;
    QPointer<Window> m_window;
    Application::State m_state = Application::State::NotRunning;
};

} // namespace platform
