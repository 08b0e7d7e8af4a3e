#include "settings/lock/SampleLockSplashViewController.h"

#include "platform/ui/Alert.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"

#include <QPointer>
#include <QPushButton>

namespace settings {

SampleLockSplashViewController::SampleLockSplashViewController(QObject *parent)
    : lock::LockSplashViewController(layoutForDevice(), parent) {
    QPointer<SampleLockSplashViewController> weakSelf(this);
    setFinishHandler([weakSelf](bool success, lock::UnlockKind) {
        if (!success && weakSelf)
            weakSelf->presentLimitExceeded();
    });
}

QString SampleLockSplashViewController::layoutForDevice() {
    shell::ApplicationController *application = shell::ApplicationController::shared();
    const shell::ApplicationViewController *root =
        application ? application->applicationViewController() : nullptr;
    if (root && root->isFaceIDSupported())
        return QStringLiteral("SampleLockFaceSplashViewController");
    return QStringLiteral("SampleLockSplashViewController");
}

void SampleLockSplashViewController::viewDidLoad() {
    lock::LockSplashViewController::viewDidLoad();
    biometricsButton()->setVisible(lock::LockComponent::useBiometrics());
}

void SampleLockSplashViewController::userTappedShowTouchID() {
    showBiometrics();
}

void SampleLockSplashViewController::userTappedEnterPasscode() {
    showPasscode(true);
}

void SampleLockSplashViewController::presentLimitExceeded() {
    auto *alert = new platform::Alert(QStringLiteral("Limit Exceeded"),
                                      QStringLiteral("You have exceeded the maximum number of "
                                                     "passcode attempts"));
    alert->addAction(QStringLiteral("OK"));
    // Over the splash, which stays the window's lock.
    presentAboveLock(alert, true);
}

} // namespace settings
