#pragma once

#include "settings/kit/IFGenericTableViewController.h"

#include <QPointer>

namespace platform {
class Alert;
}

class DropboxAccount;

// The Dropbox account screen. Before linking it edits the Dropbox folder the Documents folder
// mirrors and the synced file types, and starts linking in the browser; once linked it offers
// the service's status page, the automatic-sync switch and unlinking. Its toolbar carries
// "Sync All Now". It rebuilds itself when a link succeeds.
class DropboxSettingsViewController : public IFGenericTableViewController {
    Q_OBJECT

public:
    explicit DropboxSettingsViewController(QObject *parent = nullptr);
    ~DropboxSettingsViewController() override;

    static void registerDefaults();

    void constructTableGroups() override;
    void viewWillAppear(bool animated) override;
    void dismissModalViewControllerAction(QObject *sender = nullptr) override;
    int preferredStatusBarStyle() const { return 1; }

    void loginStatusChanged();
    void dropboxFolderFieldUpdated(QObject *sender);
    void fileExtensionsFieldUpdated(QObject *sender);
    void link(QObject *sender);
    void unlink(QObject *sender);
    void dropboxStatus(QObject *sender = nullptr);

protected:
    void viewDidLoad() override;

private:
    static DropboxAccount *account();
    // The rows of a linked account: its status and the Sync Automatically switch.
    QList<IFCellController *> statusGroup();
    void showError(const QString &message);
    // Without a browser: the address to open by hand, up until the link ends or is cancelled.
    void presentPageToOpenByHand(const QUrl &page);
    void dismissPageToOpenByHand();

    QPointer<platform::Alert> m_pageToOpenByHand;
};
