#pragma once

#include "platform/ui/UserActivity.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace platform {

class WindowScene;

// The role of a scene that shows the application's main interface in its own window.
inline const QString WindowSceneSessionRoleApplication =
    QStringLiteral("UIWindowSceneSessionRoleApplication");

// What a window scene tells its delegate: its connection and disconnection, the moves of its
// window between the foreground and the background, and URLs and user activities handed to it
// while connected.
class WindowSceneDelegate {
public:
    virtual ~WindowSceneDelegate() = default;

    // The delegate makes the scene's window here (Window::setWindowScene).
    virtual void willConnect(WindowScene *scene, const QString &sessionRole,
                             const QVariantMap &options) = 0;
    virtual void didDisconnect(WindowScene *scene) { Q_UNUSED(scene); }
    virtual void willResignActive(WindowScene *scene) { Q_UNUSED(scene); }
    virtual void didEnterBackground(WindowScene *scene) { Q_UNUSED(scene); }
    virtual void willEnterForeground(WindowScene *scene) { Q_UNUSED(scene); }
    virtual void didBecomeActive(WindowScene *scene) { Q_UNUSED(scene); }
    virtual void openURLContexts(WindowScene *scene, const QList<QUrl> &urls) {
        Q_UNUSED(scene);
        Q_UNUSED(urls);
    }
    virtual void continueUserActivity(WindowScene *scene, const UserActivity &activity) {
        Q_UNUSED(scene);
        Q_UNUSED(activity);
    }
};

// How a connecting scene is set up: a configuration name, the session role and the maker of its
// delegate (no maker: the scene gets no delegate).
struct SceneConfiguration {
    QString name;
    QString role;
    std::function<std::unique_ptr<WindowSceneDelegate>()> makeDelegate;
};

} // namespace platform
