#pragma once

#include "folders/FileListingOperation.h"
#include "folders/FolderView.h"
#include "folders/SearchViewController.h"
#include "folders/browser/CloudImport.h"
#include "shell/ItemViewController.h"

#include <QPointer>

#include <memory>

namespace platform {
struct Notification;
}

// The folder list: one local folder in a browser pane, listed on a worker thread each time it is
// shown, searched, re-sorted or changed on disk, its rows coloured by sync state. A tap opens the
// row's folder or document; the row's menu (a right click, the menu key, Shift+F10 or the Delete
// key) deletes it through the document store.
class FolderViewController : public shell::ItemViewController,
                             public FileListingOperationDelegate,
                             public FolderViewDataSource,
                             public FolderViewDelegate,
                             public SearchViewControllerDelegate {
    Q_OBJECT

public:
    explicit FolderViewController(const QString &path, QObject *parent = nullptr);
    ~FolderViewController() override;

    FolderView *folderView();
    SearchViewController *searchController() const { return m_search; }
    const PathModelList &items() const { return m_items; }
    // The first row whose entry has this (precomposed) name, or -1.
    int rowForItemNamed(const QString &name) const;
    // The row showing this path, or -1. A row whose name is not text names no path.
    int rowForPath(const QString &path) const;
    // The row showing the entry of this identity (PathModel::identity()), or -1.
    int rowForIdentity(const QString &identity) const;
    FileListingOperation *fileListingOperation() const { return m_fileListingOperation.get(); }

    QList<QWidget *> toolbarItems() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLoad() override;
    void syncViewWithDisk(bool animated) override;
    void itemMoved(const QString &oldPath) override;

    void pathViewPopupMenuView(shell::TitleFieldController *controller) override;
    // "Import From Cloud Storage": a copy of a document chosen anywhere goes into the open folder.
    void import(QObject *sender = nullptr);
    CloudImport *cloudImport() const { return m_cloudImport; }

    // FileListingOperationDelegate
    void fileListingOperationStarted(FileListingOperation *operation) override;
    void fileListingOperationCompleted(FileListingOperation *operation) override;

    // FolderViewDataSource
    int numberOfRows() const override { return int(m_items.size()); }
    FolderRow rowAt(int row) override;
    // FolderViewDelegate
    bool willSelectRow(int row) override;
    void didSelectRow(int row) override;
    void deleteConfirmationRequested(int row, const QPoint &globalPosition) override;

    // SearchViewControllerDelegate
    void searchViewTextDidChange(SearchViewController *controller) override;
    shell::ItemViewController *searchItem() override { return this; }

    // Removes the row's entry (its on-disk name) through the document store.
    void deleteRow(int row);
    // Where no trash takes the item: asks before deleting it for good.
    void confirmDeletionForGood(const QString &path);
    // An entry whose name is not UTF-8 is opened or deleted under a text name only: offers to
    // give it one (and then to open it).
    void offerTextName(const PathModel &entry, bool thenOpen);
    // The row's menu (the shared popup menu, with Delete) shows.
    bool rowMenuShown() const;
    void refreshSelection();

protected:
    void loadView() override;

private:
    // The row menu's top left corner lies where it was asked for.
    static constexpr int RowMenuPosition = 2;
    // The root controller of the window that shows this list.
    shell::ApplicationViewController *rootController() const;
    void pathsChangedNotification(const platform::Notification &notification);
    void pathViewPopupMenuViewChoice(const QString &choice);
    void applyListing(PathModelList sorted);
    void sortItems(PathModelList &entries) const;
    QWidget *contentView();

    std::shared_ptr<FileListingOperation> m_fileListingOperation;
    PathModelList m_items;
    bool m_animateViewUpdates = false;
    bool m_refreshSelection = true;
    SearchViewController *m_search;
    QPointer<CloudImport> m_cloudImport;
};
