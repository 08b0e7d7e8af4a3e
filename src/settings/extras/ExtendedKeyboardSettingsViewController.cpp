#include "settings/extras/ExtendedKeyboardSettingsViewController.h"

#include "platform/UserDefaults.h"
#include "platform/ui/FocusReturn.h"
#include "platform/ui/NavigationController.h"
#include "settings/kit/IFSwitchCellController.h"
#include "settings/kit/IFTextCellController.h"
#include "settings/kit/SettingsEnvironment.h"
#include "shell/ApplicationViewController.h"
#include "shell/ShellKeys.h"

#include <QApplication>
#include <QLineEdit>

const QString ExtendedKeyboardSettingsViewController::ChangeSecondaryKeyboardFont =
    QStringLiteral("ChangeSecondaryKeyboardFont");

void ExtendedKeyboardSettingsViewController::viewWillAppear(bool animated) {
    IFGenericTableViewController::viewWillAppear(animated);
    setRightBarButtonItem(makeBarButtonItem(tr("Close"), true, [this]() { cancel(); }));
}

void ExtendedKeyboardSettingsViewController::viewWillDisappear(bool animated) {
    IFGenericTableViewController::viewWillDisappear(animated);
    // The keyboard goes from this screen's keys field as the screen goes, and from nothing else:
    // settings that close have already given it back to the control that opened them, and Back
    // gives it to the row that opened this screen.
    const QWidget *focused = platform::FocusReturn::focusIn(view());
    if (!focused || !view()->isAncestorOf(focused))
        return;
    if (shell::ApplicationViewController *root =
            SettingsEnvironment::rootControllerOf(screenWindow()))
        root->hideKeyboardDarnIt();
}

void ExtendedKeyboardSettingsViewController::constructTableGroups() {
    using Self = ExtendedKeyboardSettingsViewController;
    auto *shown = new IFSwitchCellController(tr("Extended Keyboard"),
                                             shell::ExtendedKeyboardDefaultsKey, model());
    shown->setUpdateTarget(this);
    shown->setUpdateAction(&Self::extendedKeyboardChanged);
    auto *font = new IFSwitchCellController(tr("Extended Keyboard Font"),
                                            ChangeSecondaryKeyboardFont, model());
    auto *keys = new IFTextCellController(tr("Extended Keyboard Keys"), QString(),
                                          shell::ExtendedKeyboardKeysDefaultsKey, model());
    keys->setAutocorrectionType(IFTextCellController::AutocorrectionType::No);
    keys->setAutocapitalizationType(IFTextCellController::AutocapitalizationType::None);
    keys->setUpdateTarget(this);
    keys->setUpdateAction(&Self::extendedKeysUpdated);
    tableGroups = {{shown, font, keys}};
    tableHeaders = QStringList{QString()};
    tableFooters = QStringList{tr("Extended keyboard has room for a maximum of 9 characters.")};
}

void ExtendedKeyboardSettingsViewController::extendedKeyboardChanged(QObject *sender) {
    Q_UNUSED(sender);
    setClearDefaultsCaches(true);
}

void ExtendedKeyboardSettingsViewController::extendedKeysUpdated(QObject *sender) {
    auto *field = qobject_cast<QLineEdit *>(sender);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QString stored = defaults.stringForKey(shell::ExtendedKeyboardKeysDefaultsKey);
    QPalette palette = field ? field->palette() : QPalette();
    if (stored.size() <= MaximumKeys) {
        palette.setColor(QPalette::Text, SettingsEnvironment::tableColors().text);
    } else {
        // Never cut a character in half: a pair of surrogates stays whole or goes.
        int cut = MaximumKeys;
        if (stored.at(cut - 1).isHighSurrogate())
            --cut;
        defaults.setString(shell::ExtendedKeyboardKeysDefaultsKey, stored.left(cut));
        palette.setColor(QPalette::Text, Qt::red);
        QApplication::beep();
    }
    if (field)
        field->setPalette(palette);
    setClearDefaultsCaches(true);
}

void ExtendedKeyboardSettingsViewController::cancel() {
    SettingsEnvironment::applyClosingStatusBarStyle();
    if (platform::NavigationController *navigation = navigationController())
        navigation->dismissViewController(true);
}
