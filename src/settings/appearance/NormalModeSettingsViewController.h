#pragma once

#include "settings/appearance/ColorModeSettingsViewController.h"

// The colours of the normal (light) appearance.
class NormalModeSettingsViewController : public ColorModeSettingsViewController {
    Q_OBJECT

public:
    explicit NormalModeSettingsViewController(QObject *parent = nullptr);
};
