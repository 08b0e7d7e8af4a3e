#pragma once

#include "settings/kit/IFGenericTableViewController.h"

class MyNavigationController;

// The root settings screen: the build version, links to every other settings screen, support
// mail, the product's video and social pages and the privacy policy. It is shown inside its own
// navigation controller, made by viewControllerForDisplayingSettings(); its "Close" button
// closes the whole settings and never re-themes.
class SettingsViewController : public IFGenericTableViewController {
    Q_OBJECT

public:
    explicit SettingsViewController(QObject *parent = nullptr);

    // A new navigation controller holding a new screen over the user defaults, for the caller to
    // present.
    static MyNavigationController *viewControllerForDisplayingSettings();
    // Whether the settings are on screen.
    static bool showing();
    // Registers the addresses this screen opens.
    static void registerDefaults();

    void constructTableGroups() override;
    void viewWillAppear(bool animated) override;
    void dismissModalViewControllerAction(QObject *sender = nullptr) override;
    int preferredStatusBarStyle() const { return 1; }

    void showMailPicker(QObject *sender = nullptr);
    void openDebugInstructions(QObject *sender = nullptr);
    void openTwitter(QObject *sender = nullptr);

    // The status text of the last mail request (empty: none).
    QString feedbackMsg() const { return m_feedbackMsg; }

protected:
    void loadView() override;

private:
    bool openPage(const QString &key);

    QString m_feedbackMsg;
};
