#pragma once

#include "settings/kit/IFGenericTableViewController.h"

// The logger's level and whether log lines carry their source location.
class DebugSettingsViewController : public IFGenericTableViewController {
    Q_OBJECT

public:
    using IFGenericTableViewController::IFGenericTableViewController;

    void constructTableGroups() override;
    void viewWillAppear(bool animated) override;
    // Closes the settings, touching neither the status bar nor the theme.
    void dismissModalViewControllerAction(QObject *sender = nullptr) override;

    void logLevelChanged(QObject *sender);
    void logLocationChanged(QObject *sender);
};
