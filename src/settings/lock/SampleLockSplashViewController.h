#pragma once

#include "components/lock/LockSplashViewController.h"

namespace settings {

// The application's lock screen: the lock's splash screen in the face or fingerprint layout, with
// the biometrics button only while the use of biometrics is on, and the "Limit Exceeded" alert
// when the passcode attempts are used up.
class SampleLockSplashViewController : public lock::LockSplashViewController {
    Q_OBJECT

public:
    explicit SampleLockSplashViewController(QObject *parent = nullptr);

    void userTappedShowTouchID();
    void userTappedEnterPasscode();

protected:
    void viewDidLoad() override;

private:
    static QString layoutForDevice();
    void presentLimitExceeded();
};

} // namespace settings
