#pragma once

#include <functional>

class PathController;

// Hands the settings screens to the shell (the three screens it presents and whether settings
// are showing) and the application's document store to the Dropbox settings screen.
namespace SettingsWiring {
void install(std::function<PathController *()> applicationPathController);
}
