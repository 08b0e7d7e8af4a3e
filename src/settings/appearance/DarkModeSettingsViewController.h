#pragma once

#include "settings/appearance/ColorModeSettingsViewController.h"

// The colours of the system's dark appearance.
class DarkModeSettingsViewController : public ColorModeSettingsViewController {
    Q_OBJECT

public:
    explicit DarkModeSettingsViewController(QObject *parent = nullptr);
};
