#include "settings/appearance/MyFCNavigationController.h"

#include "settings/kit/SettingsEnvironment.h"
#include "shell/ApplicationViewController.h"

int MyFCNavigationController::supportedInterfaceOrientations() {
    shell::ApplicationViewController *root = SettingsEnvironment::rootController();
    return root ? root->supportedInterfaceOrientations() : 30;
}
