#pragma once

// Hands the appearance, lock, keyboard, debug and icon screens to the settings and the own
// passcode and the lock component to the shell; registers the colour wheel with the colour rows
// and applies the chosen application icon.
namespace SettingsScreensWiring {
void install();
}
