#include "settings/SettingsWiring.h"

#include "settings/AdvancedSettingsViewController.h"
#include "settings/MyADNavigationController.h"
#include "settings/MyNavigationController.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsViewController.h"
#include "settings/StoreDropboxAccount.h"
#include "shell/ShellServices.h"

#include <memory>

namespace SettingsWiring {

void install(std::function<PathController *()> applicationPathController) {
    shell::ShellServices &shell = shell::ShellServices::shared();
    shell.viewControllerForDisplayingSettings = []() -> platform::ViewController * {
        return SettingsViewController::viewControllerForDisplayingSettings();
    };
    shell.viewControllerForDisplayingADSettings = []() -> platform::ViewController * {
        return AdvancedSettingsViewController::viewControllerForDisplayingADSettings();
    };
    shell.settingsShowing = []() { return SettingsViewController::showing(); };
    static std::unique_ptr<StoreDropboxAccount> account;
    account = std::make_unique<StoreDropboxAccount>(std::move(applicationPathController));
    SettingsServices::shared().dropboxAccount = []() -> DropboxAccount * { return account.get(); };
}

} // namespace SettingsWiring
