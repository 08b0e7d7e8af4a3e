#include "settings/appearance/DarkModeSettingsViewController.h"

#include "shell/ShellKeys.h"

DarkModeSettingsViewController::DarkModeSettingsViewController(QObject *parent)
    : ColorModeSettingsViewController(
          {shell::DarkInkColorDefaultsKey, shell::DarkPaperColorDefaultsKey,
           shell::DarkCursorTintColorDefaultsKey, shell::DarkLinedPaperColorDefaultsKey},
          true, parent) {}
