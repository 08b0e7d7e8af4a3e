#pragma once

#include <QString>

#include <functional>

namespace platform {
class ViewController;
}

class DropboxAccount;

// The screens and services the settings screens open or ask that live in other folders. Each
// part fills in its own entries once, before the settings are first shown (tests fill in
// doubles). A row whose screen has no maker is left out; an empty service does nothing.
struct SettingsServices {
    static SettingsServices &shared();
    // Empties every entry.
    void clear();

    using ScreenMaker = std::function<platform::ViewController *()>;

    // Linked from the root settings screen.
    ScreenMaker makeFontAndColorSettings;
    ScreenMaker makeTextExpanderSettings;
    ScreenMaker makeAltIconSettings;
    ScreenMaker makeHelpSection;
    ScreenMaker makePrivacySection;
    // Linked from the Advanced screen.
    ScreenMaker makeExtendedKeyboardSettings;
    ScreenMaker makeDebugSettings;
    // The passcode and biometrics screen, where the lock component can use biometrics.
    ScreenMaker makeTouchIDSettings;
    // The own passcode screen, asking for a new passcode.
    ScreenMaker makeNewPasscodeViewController;
    // The own passcode screen, asking for the stored passcode; checked runs once it was typed.
    std::function<platform::ViewController *(std::function<void()> checked)>
        makePasscodeCheckViewController;

    // The own passcode: whether one is held (a non-empty one), and clearing it.
    std::function<bool()> hasPasscode;
    std::function<void()> clearPasscode;

    // The Dropbox account of the application's document store (null: none).
    std::function<DropboxAccount *()> dropboxAccount;
};
