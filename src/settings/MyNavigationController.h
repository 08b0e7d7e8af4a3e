#pragma once

#include "platform/ui/NavigationController.h"

// The navigation controller of the root settings screen. While one is on screen the settings
// count as showing (pushing further screens inside it changes nothing).
class MyNavigationController : public platform::NavigationController {
    Q_OBJECT

public:
    using platform::NavigationController::NavigationController;
    ~MyNavigationController() override;

    static bool showing();

    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // All four orientations unless the root controller locks one (Advanced settings).
    static int supportedInterfaceOrientations();

private:
    bool m_appeared = false;
};
