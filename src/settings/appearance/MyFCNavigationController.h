#pragma once

#include "platform/ui/NavigationController.h"

// The navigation controller of the Fonts & Colors screen when it is opened on its own (from the
// launcher's action).
class MyFCNavigationController : public platform::NavigationController {
    Q_OBJECT

public:
    using platform::NavigationController::NavigationController;

    // All four orientations (30) unless the root controller locks one.
    static int supportedInterfaceOrientations();
};
