#include "settings/extras/DebugSettingsViewController.h"

#include "platform/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "settings/kit/IFChoiceCellController.h"
#include "settings/kit/IFSwitchCellController.h"
#include "shell/support/Logger.h"

#include <algorithm>

void DebugSettingsViewController::viewWillAppear(bool animated) {
    IFGenericTableViewController::viewWillAppear(animated);
    setRightBarButtonItem(
        makeBarButtonItem(tr("Close"), true, [this]() { dismissModalViewControllerAction(this); }));
}

void DebugSettingsViewController::constructTableGroups() {
    using Self = DebugSettingsViewController;
    auto *level = new IFChoiceCellController(
        tr("Log Level"), {tr("Debug"), tr("Info"), tr("Warn"), tr("Error")},
        QVariantList{qint64(0), qint64(1), qint64(2), qint64(3)}, LogLevelDefaultsKey, model());
    level->setUpdateTarget(this);
    level->setUpdateAction(&Self::logLevelChanged);
    auto *location =
        new IFSwitchCellController(tr("Log Locations"), LogLocationDefaultsKey, model());
    location->setUpdateTarget(this);
    location->setUpdateAction(&Self::logLocationChanged);
    tableGroups = {{level, location}, {}};
    tableHeaders = QStringList{QString(), QString()};
    tableFooters = QStringList{QString(), QString()};
}

void DebugSettingsViewController::logLevelChanged(QObject *sender) {
    Q_UNUSED(sender);
    const qint64 level = platform::UserDefaults::standard().integerForKey(LogLevelDefaultsKey);
    Logger::sharedInstance().setLogLevel(quint64(std::clamp<qint64>(level, 0, 3)));
}

void DebugSettingsViewController::logLocationChanged(QObject *sender) {
    Q_UNUSED(sender);
    Logger::sharedInstance().setLogLocation(
        platform::UserDefaults::standard().integerForKey(LogLocationDefaultsKey) != 0);
}

void DebugSettingsViewController::dismissModalViewControllerAction(QObject *sender) {
    Q_UNUSED(sender);
    if (platform::NavigationController *navigation = navigationController())
        navigation->dismissViewController(true);
}
