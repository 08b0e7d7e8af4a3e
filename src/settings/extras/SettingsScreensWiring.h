#pragma once

// Hands the appearance, lock, keyboard, debug, icon and snippet screens to the settings and the
// own passcode, the lock component and the snippet callbacks to the shell; registers the colour
// wheel with the colour rows and applies the chosen application icon.
namespace SettingsScreensWiring {
void install();
}
