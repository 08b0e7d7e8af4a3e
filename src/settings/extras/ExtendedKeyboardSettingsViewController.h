#pragma once

#include "settings/kit/IFGenericTableViewController.h"

// The extra key row above the editor: whether it shows, its font and its keys (at most nine).
class ExtendedKeyboardSettingsViewController : public IFGenericTableViewController {
    Q_OBJECT

public:
    static constexpr int MaximumKeys = 9;
    static const QString ChangeSecondaryKeyboardFont;

    using IFGenericTableViewController::IFGenericTableViewController;

    void constructTableGroups() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void extendedKeyboardChanged(QObject *sender);
    void extendedKeysUpdated(QObject *sender);
    void cancel();
    static int preferredStatusBarStyle() { return 1; }
};
