#pragma once

#include "settings/kit/IFGenericTableViewController.h"

// Picks one of the application's three icons.
class AltIconSettingsViewController : public IFGenericTableViewController {
    Q_OBJECT

public:
    using IFGenericTableViewController::IFGenericTableViewController;

    void constructTableGroups() override;
    void viewWillAppear(bool animated) override;
    void dismissModalViewControllerAction(QObject *sender = nullptr) override;

    void clickIcon(QObject *sender);
    void clickIcon1(QObject *sender);
    void clickIcon2(QObject *sender);
    void setIconName(const QString &name);
};
