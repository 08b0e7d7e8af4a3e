#include "settings/MyADNavigationController.h"

#include "settings/MyNavigationController.h"

int MyADNavigationController::supportedInterfaceOrientations() {
    return MyNavigationController::supportedInterfaceOrientations();
}
