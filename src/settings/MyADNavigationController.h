#pragma once

#include "platform/ui/NavigationController.h"

// The navigation controller of the Advanced screen when it is opened on its own (from the
// launcher's action). It does not count as shown settings.
class MyADNavigationController : public platform::NavigationController {
    Q_OBJECT

public:
    using platform::NavigationController::NavigationController;

    // All four orientations unless the root controller locks one.
    static int supportedInterfaceOrientations();
};
