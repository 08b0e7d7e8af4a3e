#pragma once

#include "settings/kit/IFGenericTableViewController.h"

class MyADNavigationController;

// The behaviour settings: sorting, the document browser style, the lock, the
// status bar and keyboard, the writing aids, right-to-left text, the rotation lock, headings,
// file extensions and the extension of new files, with a link to the debug settings. Every row
// writes its setting into the defaults at once, and that is all: every window follows them.
class AdvancedSettingsViewController : public IFGenericTableViewController {
    Q_OBJECT

public:
    explicit AdvancedSettingsViewController(QObject *parent = nullptr);

    // A new navigation controller holding a new screen over the user defaults, for the
    // launcher's action.
    static MyADNavigationController *viewControllerForDisplayingADSettings();

    // A new-file extension that can name files: letters and digits only, at most 16 of them.
    static bool isUsableFileExtension(const QString &extension);

    void constructTableGroups() override;
    void viewWillAppear(bool animated) override;
    void dismissModalViewControllerAction(QObject *sender = nullptr) override;
    int preferredStatusBarStyle() const { return 1; }

    // Row handlers.
    void passcodeCellChanged(QObject *sender);
    void showStatusBarChanged(QObject *sender);
    void changeUserInterfaceMode(QObject *sender);
    void lockOrientationChanged(QObject *sender);
    void defaultFileExtensionFieldUpdated(QObject *sender);

private:
    QList<IFCellController *> lockRows();
    // Pushes the passcode check; once the stored passcode is typed it is cleared and the switch
    // takes the state asked for (on: a new passcode is then asked for).
    void askForPasscodeThenSwitch(bool on);
    void pushNewPasscodeScreen();
    bool windowFillsScreenOnPad() const;
};
