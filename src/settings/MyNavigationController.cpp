#include "settings/MyNavigationController.h"

#include "settings/kit/SettingsEnvironment.h"
#include "shell/ApplicationViewController.h"

namespace {
bool g_showing = false;
}

MyNavigationController::~MyNavigationController() {
    if (m_appeared)
        g_showing = false;
}

bool MyNavigationController::showing() {
    return g_showing;
}

void MyNavigationController::viewDidAppear(bool animated) {
    platform::NavigationController::viewDidAppear(animated);
    m_appeared = true;
    g_showing = true;
}

void MyNavigationController::viewDidDisappear(bool animated) {
    platform::NavigationController::viewDidDisappear(animated);
    m_appeared = false;
    g_showing = false;
}

int MyNavigationController::supportedInterfaceOrientations() {
    shell::ApplicationViewController *root = SettingsEnvironment::rootController();
    return root ? root->supportedInterfaceOrientations() : 30;
}
