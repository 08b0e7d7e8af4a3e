#include "settings/appearance/NormalModeSettingsViewController.h"

#include "shell/ShellKeys.h"

NormalModeSettingsViewController::NormalModeSettingsViewController(QObject *parent)
    : ColorModeSettingsViewController({shell::InkColorDefaultsKey, shell::PaperColorDefaultsKey,
                                       shell::CursorTintColorDefaultsKey,
                                       shell::LinedPaperColorDefaultsKey},
                                      false, parent) {}
