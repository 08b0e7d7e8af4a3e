#include "settings/SettingsViewController.h"

#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "settings/AdvancedSettingsViewController.h"
#include "settings/DropboxSettingsViewController.h"
#include "settings/MyNavigationController.h"
#include "settings/SettingsImages.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsServices.h"
#include "settings/kit/IFButtonCellController.h"
#include "settings/kit/IFLinkCellController.h"
#include "settings/kit/IFPreferencesModel.h"
#include "settings/kit/IFTemporaryModel.h"
#include "settings/kit/IFTextCellController.h"
#include "settings/kit/SettingsEnvironment.h"
#include "shell/ApplicationController.h"
#include "shell/ShellKeys.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>

namespace {
const QString OpenSettingsActivityType = QStringLiteral("com.zt.Corvane.openSettings");
}

SettingsViewController::SettingsViewController(QObject *parent)
    : IFGenericTableViewController(parent) {
    registerDefaults();
}

void SettingsViewController::registerDefaults() {
    platform::UserDefaults::standard().registerDefaults({
        {SupportEmailAddressDefaultsKey, QStringLiteral("support@kelvora.app")},
        {VideoPageURLDefaultsKey, QStringLiteral("https://www.youtube.com/@kelvora")},
        {SocialPageURLDefaultsKey, QStringLiteral("https://twitter.com/kelvoraapp")},
    });
}

MyNavigationController *SettingsViewController::viewControllerForDisplayingSettings() {
    auto *navigation = new MyNavigationController();
    navigation->setEscapePressesRightButton(true);
    auto *screen = new SettingsViewController();
    screen->setModel(std::make_shared<IFPreferencesModel>());
    navigation->pushViewController(screen, false);
    return navigation;
}

bool SettingsViewController::showing() {
    return MyNavigationController::showing();
}

void SettingsViewController::loadView() {
    IFGenericTableViewController::loadView();
    setTitle(tr("Settings"));
}

void SettingsViewController::viewWillAppear(bool animated) {
    IFGenericTableViewController::viewWillAppear(animated);
    setRightBarButtonItem(
        makeBarButtonItem(tr("Close"), true, [this]() { dismissModalViewControllerAction(this); }));
    const bool nightStatusBar =
        platform::UserDefaults::standard().boolForKey(shell::NightModeStatusBar);
    if (nightStatusBar && platform::Device::idiom() == platform::Device::Idiom::Phone) {
        if (platform::Application *application = platform::Application::shared())
            application->setStatusBarStyle(0);
    }
    setUserActivity(platform::UserActivity::offered(
        OpenSettingsActivityType, QStringLiteral("Open Settings"),
        {{QStringLiteral("settingsKey"), QStringLiteral("settingsValue")}}));
}

void SettingsViewController::constructTableGroups() {
    const SettingsServices &services = SettingsServices::shared();
    auto versionModel = std::make_shared<IFTemporaryModel>(
        QVariantMap{{QStringLiteral("version"), shell::ApplicationController::bundleVersion()}});
    auto *version = new IFTextCellController(QStringLiteral("Kelvora"), QString(),
                                             QStringLiteral("version"), versionModel);
    version->setEnabled(false);

    QList<IFCellController *> screens;
    auto addLink = [this, &screens](const QString &label, platform::ViewController *screen,
                                    const QString &image) {
        if (!screen)
            return;
        auto *link = new IFLinkCellController(label, screen, model());
        link->setImage(SettingsImages::image(image));
        screens.append(link);
    };
    auto made = [](const SettingsServices::ScreenMaker &maker) {
        return maker ? maker() : nullptr;
    };
    addLink(tr("Dropbox"), new DropboxSettingsViewController(), QStringLiteral("dropbox.png"));
    addLink(tr("Fonts & Colors"), made(services.makeFontAndColorSettings),
            QStringLiteral("fonts_small.png"));
    addLink(tr("TextExpander"), made(services.makeTextExpanderSettings),
            QStringLiteral("IconTEBarButton.png"));
    addLink(tr("Advanced"), new AdvancedSettingsViewController(), QStringLiteral("wand_small.png"));
    addLink(tr("Change App Icon"), made(services.makeAltIconSettings),
            QStringLiteral("app-store.png"));
    addLink(tr("Help"), made(services.makeHelpSection), QStringLiteral("help_docs.png"));

    QList<IFCellController *> contact;
    auto addButton = [this, &contact](const QString &label, IFAction action, const QString &image) {
        auto *button = new IFButtonCellController(label, std::move(action), this);
        button->setTextAlignment(0);
        button->setImage(SettingsImages::image(image));
        contact.append(button);
    };
    addButton(tr("Email Support"), &SettingsViewController::showMailPicker,
              QStringLiteral("message-out.png"));
    addButton(tr("Kelvora Youtube Videos"), &SettingsViewController::openDebugInstructions,
              QStringLiteral("youtube.png"));
    addButton(tr("Follow @twitter"), &SettingsViewController::openTwitter,
              QStringLiteral("twitter_small.png"));
    if (platform::ViewController *privacy = made(services.makePrivacySection)) {
        auto *link = new IFLinkCellController(tr("Privacy Policy"), privacy, model());
        link->setImage(SettingsImages::image(QStringLiteral("privacypolicy.png")));
        contact.append(link);
    }

    tableGroups = {{version}, screens, contact};
    tableHeaders = QStringList(4, QString());
    tableFooters = QStringList(4, QString());
}

void SettingsViewController::dismissModalViewControllerAction(QObject *sender) {
    Q_UNUSED(sender);
    if (platform::Application *application = platform::Application::shared()) {
        const bool night = platform::UserDefaults::standard().boolForKey(shell::NightModeStatusBar);
        application->setStatusBarStyle(night ? preferredStatusBarStyle() : 0);
    }
    if (platform::NavigationController *navigation = navigationController())
        navigation->dismissViewController(true);
}

void SettingsViewController::showMailPicker(QObject *sender) {
    Q_UNUSED(sender);
    const QString address =
        platform::UserDefaults::standard().stringForKey(SupportEmailAddressDefaultsKey);
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(address);
    mail.setQuery(QStringLiteral("subject="));
    if (QDesktopServices::openUrl(mail)) {
        m_feedbackMsg.clear();
        return;
    }
    m_feedbackMsg = tr("Device not configured to send mail.");
    auto *alert = new platform::Alert(QString(), m_feedbackMsg);
    alert->addAction(QStringLiteral("OK"));
    presentViewController(alert, true);
}

bool SettingsViewController::openPage(const QString &key) {
    const QUrl page(platform::UserDefaults::standard().stringForKey(key));
    return page.isValid() && !page.isRelative() && QDesktopServices::openUrl(page);
}

void SettingsViewController::openDebugInstructions(QObject *sender) {
    Q_UNUSED(sender);
    openPage(VideoPageURLDefaultsKey);
}

void SettingsViewController::openTwitter(QObject *sender) {
    Q_UNUSED(sender);
    openPage(SocialPageURLDefaultsKey);
}
