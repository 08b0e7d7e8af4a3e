#include "settings/extras/SettingsScreensWiring.h"

#include "components/lock/LockComponent.h"
#include "platform/ui/FirstFrame.h"
#include "settings/SettingsServices.h"
#include "settings/appearance/FontAndColorSettingsViewController.h"
#include "settings/appearance/HexColorViewController.h"
#include "settings/appearance/MyFCNavigationController.h"
#include "settings/extras/AltIconSettingsViewController.h"
#include "settings/extras/AlternateIcons.h"
#include "settings/extras/DebugSettingsViewController.h"
#include "settings/extras/ExtendedKeyboardSettingsViewController.h"
#include "settings/extras/TextExpanderSettingsViewController.h"
#include "settings/help/HelpSectionController.h"
#include "settings/help/PrivacySectionControllerTableViewController.h"
#include "settings/lock/PasscodeManager.h"
#include "settings/lock/PasscodeViewController.h"
#include "settings/lock/SampleLockSplashViewController.h"
#include "settings/lock/TouchIDViewController.h"
#include "shell/ShellServices.h"

#include <QCoreApplication>

namespace SettingsScreensWiring {

namespace {

void configureLockComponent() {
    lock::LockConfiguration configuration;
    // The one passcode of every lock: the component reads and writes the application's own item,
    // so that a passcode set on either road locks on both (one the component kept in an item of
    // its own before is moved there by PasscodeManager).
    configuration.keychainService = settings::PasscodeManager::KeychainService;
    configuration.keychainAccount = settings::PasscodeManager::KeychainUser;
    // And one count of wrong passcodes, whichever lock they were typed into.
    configuration.attemptsKeychainAccount = settings::PasscodeManager::AttemptsKeychainUser;
    configuration.reason = QStringLiteral("Please authenticate to proceed.");
    configuration.passcodeAttemptLimit = 500;
    configuration.makeSplashViewController = []() -> lock::LockSplashViewController * {
        return new settings::SampleLockSplashViewController();
    };
    lock::LockComponent::shared().configure(configuration);
}

} // namespace

void install() {
    SettingsServices &screens = SettingsServices::shared();
    screens.makeFontAndColorSettings = []() -> platform::ViewController * {
        return new FontAndColorSettingsViewController();
    };
    screens.makeAltIconSettings = []() -> platform::ViewController * {
        return new AltIconSettingsViewController();
    };
    screens.makeExtendedKeyboardSettings = []() -> platform::ViewController * {
        return new ExtendedKeyboardSettingsViewController();
    };
    screens.makeDebugSettings = []() -> platform::ViewController * {
        return new DebugSettingsViewController();
    };
    screens.makeTextExpanderSettings = []() -> platform::ViewController * {
        return new TextExpanderSettingsViewController();
    };
    screens.makeHelpSection = []() -> platform::ViewController * {
        return new HelpSectionController();
    };
    screens.makePrivacySection = []() -> platform::ViewController * {
        return new PrivacySectionControllerTableViewController();
    };
    screens.makeTouchIDSettings = []() -> platform::ViewController * {
        return new settings::TouchIDViewController();
    };
    screens.makeNewPasscodeViewController = []() -> platform::ViewController * {
        auto *passcode = new settings::PasscodeViewController();
        passcode->setViewState(settings::PasscodeViewController::SetState);
        return passcode;
    };
    screens.makePasscodeCheckViewController =
        [](std::function<void()> checked) -> platform::ViewController * {
        auto *passcode = new settings::PasscodeViewController();
        passcode->setViewState(settings::PasscodeViewController::CheckState);
        passcode->setOnPasscodeChecked(std::move(checked));
        return passcode;
    };
    // Read from the keychain, so that a passcode stored by an earlier run counts.
    screens.hasPasscode = []() {
        return settings::PasscodeManager::sharedPasscodeManager().hasPasscode();
    };
    screens.clearPasscode = []() {
        settings::PasscodeManager::sharedPasscodeManager().setPasscode(QString());
    };

    shell::ShellServices &shell = shell::ShellServices::shared();
    shell.viewControllerForDisplayingFCSettings = []() -> platform::ViewController * {
        return FontAndColorSettingsViewController::viewControllerForDisplayingFCSettings();
    };
    shell.hasPasscode = []() {
        return settings::PasscodeManager::sharedPasscodeManager().hasPasscode();
    };
    shell.makePasscodeViewController = []() -> shell::PasscodeScreen * {
        return new settings::PasscodeViewController();
    };
    shell.handleSnippetCallbackURL = [](const QUrl &url) {
        snippets::SnippetClient client(TextExpanderSettingsViewController::ClientAppName,
                                       TextExpanderSettingsViewController::SnippetCallbackScheme);
        return client.handleGetSnippetsURL(url);
    };
    shell.configureLockComponent = configureLockComponent;
    shell.lockComponentHasPasscode = []() {
        // A passcode the component kept in its earlier item is moved into the shared one first.
        settings::PasscodeManager::sharedPasscodeManager().hasPasscode();
        return lock::LockComponent::shared().isPasscodeSet();
    };
    shell.makeLockSplashViewController = []() -> platform::ViewController * {
        return lock::LockComponent::shared().makeSplashViewController();
    };

    settings::HexColorViewController::registerWithColorWheelFactory();
    // The icon is drawn at four sizes and handed to each window the moment it is made: it comes
    // once the first window has shown what it holds.
    platform::FirstFrame::perform(QCoreApplication::instance(),
                                  [] { AlternateIcons::applyStored(); });
}

} // namespace SettingsScreensWiring
