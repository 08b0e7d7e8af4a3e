#include "settings/extras/AltIconSettingsViewController.h"

#include "platform/ui/NavigationController.h"
#include "settings/extras/AlternateIcons.h"
#include "settings/kit/IFButtonCellController.h"
#include "settings/kit/SettingsEnvironment.h"

#include <QTextStream>

void AltIconSettingsViewController::viewWillAppear(bool animated) {
    IFGenericTableViewController::viewWillAppear(animated);
    setRightBarButtonItem(
        makeBarButtonItem(tr("Close"), true, [this]() { dismissModalViewControllerAction(this); }));
}

void AltIconSettingsViewController::constructTableGroups() {
    using Self = AltIconSettingsViewController;
    auto button = [this](const QString &label, IFAction action, const QString &iconName) {
        auto *row = new IFButtonCellController(label, std::move(action), this);
        row->setTextAlignment(0);
        row->setImage(AlternateIcons::icon(iconName));
        return row;
    };
    tableGroups = {{button(tr("Green"), &Self::clickIcon, QString()),
                    button(tr("Orange"), &Self::clickIcon1, QStringLiteral("Icon1")),
                    button(tr("Gold"), &Self::clickIcon2, QStringLiteral("Icon2"))}};
    tableHeaders = QStringList{QString()};
    tableFooters = QStringList{QString()};
}

void AltIconSettingsViewController::clickIcon(QObject *sender) {
    Q_UNUSED(sender);
    setIconName(QString());
}

void AltIconSettingsViewController::clickIcon1(QObject *sender) {
    Q_UNUSED(sender);
    setIconName(QStringLiteral("Icon1"));
}

void AltIconSettingsViewController::clickIcon2(QObject *sender) {
    Q_UNUSED(sender);
    setIconName(QStringLiteral("Icon2"));
}

void AltIconSettingsViewController::setIconName(const QString &name) {
    QTextStream console(stdout);
    if (AlternateIcons::setAlternateIconName(name))
        console << "done!" << Qt::endl;
    else
        console << "error => " << tr("The icon cannot be changed.") << Qt::endl;
}

void AltIconSettingsViewController::dismissModalViewControllerAction(QObject *sender) {
    Q_UNUSED(sender);
    SettingsEnvironment::applyClosingStatusBarStyle();
    if (platform::NavigationController *navigation = navigationController())
        navigation->dismissViewController(true);
}
