#pragma once

#include "platform/ui/UserActivity.h"
#include "platform/ui/WindowSceneDelegate.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace platform {

// Keys of the launch options and of the options handed with an opened URL.
inline const QString LaunchOptionsURLKey = QStringLiteral("UIApplicationLaunchOptionsURLKey");
inline const QString OpenURLOptionsSourceApplicationKey =
    QStringLiteral("UIApplicationOpenURLOptionsSourceApplicationKey");

// What the application tells its delegate about its life: launch, URLs handed to it, and the
// moves between the foreground and the background.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool didFinishLaunching(const QVariantMap &launchOptions) = 0;
    virtual bool openURL(const QUrl &url, const QVariantMap &options) {
        Q_UNUSED(url);
        Q_UNUSED(options);
        return false;
    }
    // True when the activity was handled.
    virtual bool continueUserActivity(const UserActivity &activity) {
        Q_UNUSED(activity);
        return false;
    }
    virtual void willResignActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void didBecomeActive() {}
    virtual void willTerminate() {}

    // The set-up of a scene about to connect. The default names no delegate.
    virtual SceneConfiguration configurationForConnectingSceneSession(const QString &sessionRole,
                                                                      const QVariantMap &options) {
        Q_UNUSED(options);
        return {QString(), sessionRole, {}};
    }
};

} // namespace platform
