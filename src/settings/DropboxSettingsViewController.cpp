#include "settings/DropboxSettingsViewController.h"

#include "components/dropbox/ClientsManager.h"
#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "settings/DropboxAccount.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsServices.h"
#include "settings/kit/IFButtonCellController.h"
#include "settings/kit/IFSwitchCellController.h"
#include "settings/kit/IFTemporaryModel.h"
#include "settings/kit/IFTextCellController.h"
#include "settings/kit/SettingsEnvironment.h"
#include "shell/ApplicationViewController.h"
#include "shell/ShellKeys.h"
#include "shell/WindowHost.h"
#include "store/KeychainManager.h"
#include "store/PathController.h"
#include "store/StoreKeys.h"
#include "store/SyncController.h"

#include <QAction>
#include <QDesktopServices>
#include <QLineEdit>
#include <QUrl>

namespace {
platform::UserDefaults &defaults() {
    return platform::UserDefaults::standard();
}
} // namespace

DropboxSettingsViewController::DropboxSettingsViewController(QObject *parent)
    : IFGenericTableViewController(parent) {
    registerDefaults();
}

DropboxSettingsViewController::~DropboxSettingsViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void DropboxSettingsViewController::registerDefaults() {
    defaults().registerDefaults({
        {DropboxStatusPageURLDefaultsKey, QStringLiteral("https://status.dropbox.com/")},
        {DropboxHomePageURLDefaultsKey, QStringLiteral("https://www.dropbox.com")},
    });
}

DropboxAccount *DropboxSettingsViewController::account() {
    const auto &lookup = SettingsServices::shared().dropboxAccount;
    return lookup ? lookup() : nullptr;
}

void DropboxSettingsViewController::viewDidLoad() {
    IFGenericTableViewController::viewDidLoad();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, shell::DropboxLoginSuccessNotification,
        [this](const platform::Notification &) { loginStatusChanged(); });
    // A link that could not be read at the start was read after all.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, dropbox::DropboxStoredLinkReadNotification,
        [this](const platform::Notification &) { loginStatusChanged(); });
    // A link that failed ends the wait too.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, PathControllerLinkFailedNotification,
        [this](const platform::Notification &) { dismissPageToOpenByHand(); });
}

void DropboxSettingsViewController::viewWillAppear(bool animated) {
    auto *syncAll = new QAction(tr("Sync All Now"), this);
    syncAll->setToolTip(tr("Syncs every folder with Dropbox now"));
    connect(syncAll, &QAction::triggered, this, [this]() {
        // The full sync shows its alerts in the window that shows these settings.
        platform::NavigationController *navigation = navigationController();
        if (DropboxAccount *dropbox = account())
            dropbox->beginFullSync(
                shell::WindowHost::of(navigation ? navigation->view() : nullptr));
    });
    setToolbarItems({syncAll}, false);
    IFGenericTableViewController::viewWillAppear(animated);
}

void DropboxSettingsViewController::loginStatusChanged() {
    dismissPageToOpenByHand();
    updateAndReload();
}

QList<IFCellController *> DropboxSettingsViewController::statusGroup() {
    auto *status = new IFButtonCellController(tr("Dropbox Status"),
                                              &DropboxSettingsViewController::dropboxStatus, this);
    status->setTextAlignment(0);
    status->setAccessoryType(platform::TableViewCell::AccessoryType::DisclosureIndicator);
    auto *automatic =
        new IFSwitchCellController(tr("Sync Automatically"), SyncAutomaticallyDefaultsKey, model());
    return {status, automatic};
}

void DropboxSettingsViewController::constructTableGroups() {
    DropboxAccount *dropbox = account();
    const bool linked = dropbox && dropbox->isLinked();
    if (linked) {
        auto *unlinkRow = new IFButtonCellController(QStringLiteral("Unlink from Dropbox Account"),
                                                     &DropboxSettingsViewController::unlink, this);
        tableGroups = {statusGroup(), {unlinkRow}};
        tableHeaders = QStringList{QString(), QString()};
        tableFooters = QStringList{
            QString(),
            tr("Unlink to change which file types are synced and which Dropbox folder is linked.")};
        return;
    }
    if (const QString unreadable = dropbox ? dropbox->linkUnreadableMessage() : QString();
        !unreadable.isEmpty()) {
        // Linked all the same: neither the folder nor the file types change, and neither a new
        // link nor an unlink writes over the one kept. The line says why nothing syncs.
        tableGroups = {statusGroup()};
        tableHeaders = QStringList{QString()};
        tableFooters = QStringList{unreadable};
        return;
    }
    auto *folder =
        new IFTextCellController(tr("Link Folder"), tr("Pennrow"), ServerRootDefaultsKey, model());
    folder->setAutocorrectionType(IFTextCellController::AutocorrectionType::No);
    folder->setAutocapitalizationType(IFTextCellController::AutocapitalizationType::None);
    folder->setUpdateTarget(this);
    folder->setUpdateAction(&DropboxSettingsViewController::dropboxFolderFieldUpdated);
    auto types = std::make_shared<IFTemporaryModel>(QVariantMap{
        {TextFileExtensionsDefaultsKey, defaults().stringForKey(TextFileExtensionsDefaultsKey)}});
    auto *fileTypes = new IFTextCellController(tr("Sync File Types"), QString(),
                                               TextFileExtensionsDefaultsKey, types);
    fileTypes->setAutocorrectionType(IFTextCellController::AutocorrectionType::No);
    fileTypes->setAutocapitalizationType(IFTextCellController::AutocapitalizationType::None);
    fileTypes->setUpdateTarget(this);
    fileTypes->setUpdateAction(&DropboxSettingsViewController::fileExtensionsFieldUpdated);
    auto *linkRow = new IFButtonCellController(QStringLiteral("Link to Dropbox Account"),
                                               &DropboxSettingsViewController::link, this);
    tableGroups = {{folder, fileTypes}, {linkRow}};
    tableHeaders = QStringList{QString(), QString()};
    tableFooters = QStringList{
        QString(),
        tr("Dropbox is software that syncs your files online and across your computers.") +
            QLatin1Char(' ') + defaults().stringForKey(DropboxHomePageURLDefaultsKey)};
}

void DropboxSettingsViewController::dropboxFolderFieldUpdated(QObject *sender) {
    auto *field = qobject_cast<QLineEdit *>(sender);
    DropboxAccount *dropbox = account();
    if (!field || !dropbox)
        return;
    if (dropbox->isLinked()) {
        // The row wrote the edit already: put the folder in use back.
        const QString current = dropbox->serverRoot();
        defaults().setString(ServerRootDefaultsKey, current);
        defaults().synchronize();
        field->setText(current);
        auto *alert = new platform::Alert(
            QString(), tr("The link folder can only be changed before linking to Dropbox. Please "
                          "unlink Dropbox and then try again."));
        alert->addAction(QStringLiteral("OK"));
        if (shell::ApplicationViewController *root = SettingsEnvironment::rootController())
            root->presentViewController(alert, true);
        else
            presentViewController(alert, true);
        return;
    }
    dropbox->setServerRoot(field->text());
    defaults().setString(ServerRootDefaultsKey, dropbox->serverRoot());
    defaults().synchronize();
    KeychainManager::sharedKeychainManager().setValue(
        defaults().stringForKey(ServerRootDefaultsKey), ServerRootDefaultsKey);
}

void DropboxSettingsViewController::fileExtensionsFieldUpdated(QObject *sender) {
    if (auto *field = qobject_cast<QLineEdit *>(sender))
        PathController::setTextFileTypes(field->text());
}

void DropboxSettingsViewController::link(QObject *sender) {
    Q_UNUSED(sender);
    DropboxAccount *dropbox = account();
    if (!dropbox)
        return;
    platform::Error error;
    if (!dropbox->authorize(&error)) {
        showError(error.description());
        return;
    }
    if (const QUrl page = dropbox->authorizationPageToOpenByHand(); !page.isEmpty())
        presentPageToOpenByHand(page);
}

void DropboxSettingsViewController::presentPageToOpenByHand(const QUrl &page) {
    dismissPageToOpenByHand();
    auto *alert = new platform::Alert(
        tr("Open This Page in a Browser"),
        tr("Kelvora could not open a web browser. Copy this address into a browser on this "
           "computer to link your Dropbox account; Kelvora waits until Dropbox sends you back."));
    alert->setCopyableText(tr("Dropbox page address"), page.toString(QUrl::FullyEncoded));
    alert->addAction(QStringLiteral("Cancel"), platform::Alert::ActionStyle::Cancel, [] {
        if (DropboxAccount *dropbox = account())
            dropbox->cancelAuthorization();
    });
    m_pageToOpenByHand = alert;
    presentViewController(alert, true);
}

void DropboxSettingsViewController::dismissPageToOpenByHand() {
    if (m_pageToOpenByHand && platform::Alert::visibleAlerts().contains(m_pageToOpenByHand.data()))
        m_pageToOpenByHand->dismissViewController(true);
    m_pageToOpenByHand = nullptr;
}

void DropboxSettingsViewController::showError(const QString &message) {
    auto *alert = new platform::Alert(QString(), message);
    alert->addAction(QStringLiteral("OK"));
    presentViewController(alert, true);
}

void DropboxSettingsViewController::unlink(QObject *sender) {
    Q_UNUSED(sender);
    auto *alert = new platform::Alert(
        tr("Unlink Dropbox?"), tr("This will unlink your Dropbox account and remove all synced "
                                  "documents from this device."));
    QPointer<DropboxSettingsViewController> self(this);
    alert->addAction(QStringLiteral("Cancel"), platform::Alert::ActionStyle::Cancel);
    // It removes documents from this device: the keyboard starts on Cancel.
    alert->addAction(QStringLiteral("Unlink"), platform::Alert::ActionStyle::Destructive, [self]() {
        if (DropboxAccount *dropbox = account()) {
            dropbox->unlinkAndResetClients();
            dropbox->unlink(true);
        }
        if (self)
            self->updateAndReload();
    });
    presentViewController(alert, true);
}

void DropboxSettingsViewController::dropboxStatus(QObject *sender) {
    Q_UNUSED(sender);
    const QUrl page(defaults().stringForKey(DropboxStatusPageURLDefaultsKey));
    if (page.isValid() && !page.isRelative())
        QDesktopServices::openUrl(page);
}

void DropboxSettingsViewController::dismissModalViewControllerAction(QObject *sender) {
    Q_UNUSED(sender);
    if (platform::Application *application = platform::Application::shared()) {
        const bool night = defaults().boolForKey(shell::NightModeStatusBar);
        application->setStatusBarStyle(night ? preferredStatusBarStyle() : 0);
    }
    if (platform::NavigationController *navigation = navigationController())
        navigation->dismissViewController(true);
}
