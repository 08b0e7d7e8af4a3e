#include "folders/FolderViewController.h"

#include "folders/EncodedNames.h"
#include "folders/FolderImages.h"
#include "folders/FolderServices.h"
#include "folders/FolderSort.h"
#include "folders/RowDifference.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/LiveSettings.h"
#include "shell/ShellKeys.h"
#include "shell/WindowHost.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/MenuView.h"
#include "shell/views/Searchbar.h"
#include "shell/views/Titlebar.h"
#include "shell/views/Toolbar.h"
#include "shell/views/ViewSettings.h"
#include "store/PathController.h"
#include "store/ShadowMetadata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

QString composedClean(const QString &path) {
    return QDir::cleanPath(path).normalized(QString::NormalizationForm_C);
}

QStringList pathKeys(const PathModelList &models) {
    QStringList keys;
    keys.reserve(models.size());
    for (const PathModelPtr &model : models)
        keys.append(model->identity());
    return keys;
}

shell::Button *toolbarButton(const QString &image, const QString &label,
                             std::function<void()> action, const QMarginsF &insets) {
    return shell::Button::withImage(FolderImages::image(image), label, QString(), std::move(action),
                                    insets);
}

} // namespace

FolderViewController::FolderViewController(const QString &path, QObject *parent)
    : shell::ItemViewController(Kind::Folder, path, parent)
    , m_search(new SearchViewController(this)) {
    setTitle(QFileInfo(QDir::cleanPath(path)).fileName().normalized(QString::NormalizationForm_C));
    m_search->setDelegate(this);
    setSearchViewController(m_search);
    m_search->setSearchName(tr("Search Folder"));
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, PathsChangedNotification,
                       [this](const platform::Notification &n) { pathsChangedNotification(n); });
    shell::LiveSettings::onChange(this, {shell::ShowFileExtensionsDefaultsKey}, [this] {
        if (isViewLoaded())
            folderView()->reloadData();
    });
    shell::LiveSettings::onChange(this, {shell::SortByDefaultsKey, shell::SortFoldersDefaultsKey},
                                  [this] { syncViewWithDisk(false); });
}

FolderViewController::~FolderViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_search->setDelegate(nullptr);
    if (m_fileListingOperation)
        m_fileListingOperation->cancel();
    m_fileListingOperation.reset();
}

void FolderViewController::loadView() {
    auto *table = new FolderView;
    table->setDataSource(this);
    table->setDelegate(this);
    table->setAccessibleName(tr("Folder contents"));
    setView(table);
}

FolderView *FolderViewController::folderView() {
    return static_cast<FolderView *>(view());
}

QWidget *FolderViewController::contentView() {
    return isViewLoaded() ? view() : nullptr;
}

int FolderViewController::rowForItemNamed(const QString &name) const {
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (m_items[row]->name() == name)
            return int(row);
    }
    return -1;
}

int FolderViewController::rowForPath(const QString &path) const {
    const QString wanted = composedClean(path);
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (m_items[row]->isPathText() && composedClean(m_items[row]->path()) == wanted)
            return int(row);
    }
    return -1;
}

int FolderViewController::rowForIdentity(const QString &identity) const {
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (m_items[row]->identity() == identity)
            return int(row);
    }
    return -1;
}

shell::ApplicationViewController *FolderViewController::rootController() const {
    if (shell::ApplicationViewController *own = applicationViewController())
        return own;
    return FolderServices::rootController(const_cast<FolderViewController *>(this)->contentView());
}

QList<QWidget *> FolderViewController::toolbarItems() {
    // Each button acts in the window that shows this list, asked at the press.
    const QPointer<FolderViewController> self(this);
    const auto target = [self]() -> shell::ApplicationViewController * {
        return self ? self->rootController() : nullptr;
    };
    QList<QWidget *> items;
    items << toolbarButton(
        QStringLiteral("showSettings.png"), tr("Settings"),
        [target] {
            if (shell::ApplicationViewController *root = target())
                root->showSettings();
        },
        QMarginsF(5, 0, 15, 0));
    items << shell::Toolbar::flexibleSpace();
    items << m_search->beginSearchButton();
    items << shell::Toolbar::flexibleSpace();
    items << toolbarButton(
        QStringLiteral("newFolder.png"), tr("New folder"),
        [target] {
            if (shell::ApplicationViewController *root = target())
                root->newFolder();
        },
        QMarginsF(15, 0, 15, 0));
    items << shell::Toolbar::flexibleSpace();
    items << toolbarButton(
        QStringLiteral("newDocument.png"), tr("New document"),
        [target] {
            if (shell::ApplicationViewController *root = target())
                root->newFile();
        },
        QMarginsF(15, 0, 5, 0));
    return items;
}

void FolderViewController::viewWillAppear(bool animated) {
    shell::ItemViewController::viewWillAppear(animated);
    if (shell::BrowserViewController *pane = browserViewController()) {
        const QPointer<shell::BrowserViewController> target(pane);
        shell::BrowserView *paneView = pane->browserView();
        // Named for what it does, apart from the Back of a subfolder beside it: the folders and
        // the document give way to the document browser.
        shell::Button *close = toolbarButton(
            QStringLiteral("fileBrowser.png"), tr("Close Document"),
            [target] {
                if (target)
                    target->goFilesBrowser();
            },
            QMarginsF(5, 0, 10, 0));
        close->setAccessibleDescription(tr("Shows the document browser"));
        paneView->titlebar()->setRightButton(close);
        paneView->searchbar()->setRightButton(nullptr);
        paneView->searchbar()->setLeftButton(nullptr);
        paneView->layoutNow();
    }
    if (isViewLoaded())
        folderView()->deselectRow();
}

void FolderViewController::viewWillDisappear(bool animated) {
    shell::ItemViewController::viewWillDisappear(animated);
    if (shell::ViewSettings::shared().deviceTraits(contentView()).isPhone())
        saveContentOffset();
}

void FolderViewController::viewDidLoad() {
    shell::ItemViewController::viewDidLoad();
    if (shell::ViewSettings::shared().deviceTraits(contentView()).isPhone())
        restoreContentOffset();
}

void FolderViewController::syncViewWithDisk(bool animated) {
    shell::ItemViewController::syncViewWithDisk(animated);
    m_animateViewUpdates = animated;
    if (m_fileListingOperation)
        m_fileListingOperation->cancel();
    m_fileListingOperation = FileListingOperation::create(path(), true, m_search->searchText(),
                                                          this, PathController::textFileTypes());
    m_fileListingOperation->start();
}

void FolderViewController::fileListingOperationStarted(FileListingOperation *operation) {
    Q_UNUSED(operation);
}

void FolderViewController::fileListingOperationCompleted(FileListingOperation *operation) {
    if (operation != m_fileListingOperation.get())
        return;
    if (m_refreshSelection && isViewLoaded())
        folderView()->deselectRow();
    PathModelList sorted = operation->results();
    sortItems(sorted);
    applyListing(std::move(sorted));
    const shell::DeviceTraits traits = shell::ViewSettings::shared().deviceTraits(contentView());
    if (!m_items.isEmpty() && traits.isPad && !traits.windowFillsScreen && m_refreshSelection &&
        shell::ViewSettings::shared().isLocalDocument(contentView()))
        QTimer::singleShot(0, this, &FolderViewController::refreshSelection);
}

void FolderViewController::sortItems(PathModelList &entries) const {
    const shell::ApplicationViewController *root = rootController();
    const qint64 sortBy = root ? root->sortBy() : 0;
    const qint64 sortFolders = root ? root->sortFolders() : 0;
    PathController *store = FolderServices::currentPathController();
    FolderSort::sort(
        entries, sortBy, sortFolders, [store](const PathModel &entry) -> std::optional<QDateTime> {
            ShadowMetadata *record =
                store ? store->shadowMetadataForLocalPath(entry.path(), false) : nullptr;
            if (record && record->clientMTime().isValid())
                return record->clientMTime();
            return std::nullopt;
        });
}

void FolderViewController::applyListing(PathModelList sorted) {
    if (!m_animateViewUpdates || !isViewLoaded()) {
        m_items = std::move(sorted);
        if (isViewLoaded())
            folderView()->reloadData();
        return;
    }
    const RowDifference difference = RowDifference::between(pathKeys(m_items), pathKeys(sorted));
    // The steps turn the old rows into the new list; kept rows take the new models too, so each
    // row stands for what is on disk now.
    m_items = std::move(sorted);
    FolderView *table = folderView();
    if (!difference.deletions.isEmpty())
        table->deleteRows(difference.deletions);
    if (!difference.insertions.isEmpty())
        table->insertRows(difference.insertions);
}

void FolderViewController::refreshSelection() {
    PathController *store = FolderServices::currentPathController();
    if (!store || !isViewLoaded())
        return;
    const QString openFile = store->openFilePath();
    if (openFile.isEmpty())
        return;
    const int row =
        rowForItemNamed(QFileInfo(openFile).fileName().normalized(QString::NormalizationForm_C));
    if (row >= 0 && composedClean(QFileInfo(openFile).path()) == composedClean(path()))
        folderView()->selectRow(row, false);
}

FolderRow FolderViewController::rowAt(int row) {
    FolderRow content;
    if (row < 0 || row >= m_items.size())
        return content;
    const PathModel &entry = *m_items[row];
    const shell::ApplicationViewController *root = rootController();
    const QString display =
        root ? root->displayNameForPath(entry.path(), entry.isDirectory()) : entry.name();
    content.name = display.normalized(QString::NormalizationForm_C);
    if (!entry.isPathText())
        content.name = EncodedNames::shownName(content.name);
    content.isFolder = entry.isDirectory();

    PathController *store = FolderServices::currentPathController();
    const PathState state = store ? store->stateForPath(entry.path()) : PathStateLocal;
    const PathActivity activity =
        store ? store->pathActivityForPath(entry.path()) : PathActivityIdle;
    // Rows show sync activity only while the spinner flag of their window allows it.
    if (activity != PathActivityIdle &&
        shell::WindowHost::bringSyncSpinnerViewSeenFrom(contentView()))
        content.accessory = FolderRow::Accessory::Spinner;
    else if (entry.isDirectory())
        content.accessory = FolderRow::Accessory::Chevron;

    const shell::ViewSettings &settings = shell::ViewSettings::shared();
    if (state == PathStateError)
        content.color = root ? root->highlightColor() : QColor(Qt::red);
    else if (state == PathStateTemporaryPlaceholder)
        content.color = settings.inkByPercent(0.5);
    else
        content.color = settings.ink();
    return content;
}

bool FolderViewController::willSelectRow(int row) {
    if (row < 0 || row >= m_items.size())
        return false;
    const PathModel &entry = *m_items[row];
    if (!entry.isPathText()) {
        offerTextName(entry, true);
        return false;
    }
    PathController *store = FolderServices::currentPathController();
    const PathState state = store ? store->stateForPath(entry.path()) : PathStateLocal;
    QString message;
    bool opens = true;
    if (state == PathStateError) {
        const platform::Error error = store->errorForPath(entry.path());
        message = tr("There was an error syncing “%1”. It may be out of date.%2")
                      .arg(entry.name(),
                           error ? QStringLiteral("\n %1").arg(error.description()) : QString());
    } else if (isPlaceholderState(state)) {
        // An empty file standing for a server file: opening it would show nothing and an edit
        // would overwrite the server's text.
        message = tr("“%1” is downloading from Dropbox and can't be opened until the download "
                     "is complete.")
                      .arg(entry.name());
        opens = false;
    }
    if (!message.isEmpty()) {
        if (shell::ApplicationViewController *root = rootController()) {
            auto *alert = new platform::Alert(QString(), message);
            alert->addAction(QStringLiteral("OK"));
            root->presentViewController(alert, true);
        }
    }
    return opens;
}

void FolderViewController::didSelectRow(int row) {
    if (row < 0 || row >= m_items.size())
        return;
    const QString entryPath = m_items[row]->path();
    const bool isFolder = m_items[row]->isDirectory();
    shell::ApplicationViewController *root = rootController();
    if (!root)
        return;
    PathController *store = FolderServices::currentPathController();
    const bool isOpenFile =
        store && composedClean(store->openFilePath()) == composedClean(entryPath);
    const shell::DeviceTraits traits = shell::ViewSettings::shared().deviceTraits(contentView());
    if (isOpenFile && !(traits.isPad && !traits.windowFillsScreen &&
                        shell::ViewSettings::shared().isLocalDocument(contentView())))
        return;
    const bool listHadKeyboard = isViewLoaded() && folderView()->hasFocus();
    m_refreshSelection = false;
    root->openItem(entryPath, true);
    m_refreshSelection = true;
    // A document opened from its row is there to be written in; a folder opened from the
    // keyboard is gone through with it, in its own list.
    if (!isFolder) {
        root->moveKeyboardIntoDocument(entryPath);
    } else if (listHadKeyboard) {
        shell::BrowserViewController *pane = root->primaryBrowser();
        shell::ItemViewController *shown = pane ? pane->currentItemViewController() : nullptr;
        if (shown && shown != this && shown->isFolderViewController())
            shown->moveKeyboardIntoContent();
    }
}

// The rows stand for their new paths at once: a row acted on before the new listing arrives (a
// delete, say) reaches its file where it now is.
void FolderViewController::itemMoved(const QString &oldPath) {
    const QString newPath = path();
    for (PathModelPtr &item : m_items) {
        const QString parent = QDir::cleanPath(item->parent());
        if (parent != oldPath && !parent.startsWith(oldPath + QLatin1Char('/')))
            continue;
        const QString movedParent = newPath + parent.mid(oldPath.size());
        item = std::make_shared<PathModel>(
            movedParent, item->rawName(), item->isDirectory(), item->isListedAsRegularFile(),
            PathModel::joinedPath(QFile::encodeName(movedParent), item->encodedName()));
    }
}

void FolderViewController::deleteConfirmationRequested(int row, const QPoint &globalPosition) {
    if (row < 0 || row >= m_items.size() || !isViewLoaded())
        return;
    shell::ApplicationViewController *root = rootController();
    if (!root || !root->isViewLoaded())
        return;
    // The shared popup menu, in the window: read by a screen reader with the rest of it.
    shell::MenuView *menu = shell::MenuView::sharedInstance();
    menu->setItems({shell::MenuViewItem::menuViewItem(tr("Delete"), 1, true, false,
                                                      QStringLiteral("delete"))});
    menu->setTarget(this);
    const QString entry = m_items[row]->identity();
    menu->setAction([this, entry](shell::MenuView *chosen) {
        const bool remove = !chosen->selectedItems().isEmpty();
        chosen->close();
        const int current = rowForIdentity(entry);
        if (remove && current >= 0)
            deleteRow(current);
    });
    FolderView *table = folderView();
    menu->setAnchorView(table);
    menu->setOffsetPosition(table->mapFromGlobal(globalPosition));
    menu->setAnchorRelativePosition(RowMenuPosition);
    menu->show(root->applicationView());
}

bool FolderViewController::rowMenuShown() const {
    shell::MenuView *menu = shell::MenuView::sharedInstance();
    return menu->showing() != 0 && menu->target() == this;
}

void FolderViewController::deleteRow(int row) {
    if (row < 0 || row >= m_items.size())
        return;
    if (!m_items[row]->isPathText()) {
        offerTextName(*m_items[row], false);
        return;
    }
    PathController *store = FolderServices::currentPathController();
    if (!store)
        return;
    // The raw on-disk path: the row's name may be the composed form of a decomposed name.
    const QString path = m_items[row]->path();
    // To the trash, from where the user can get it back; the sync deletes it on the server.
    if (!store->moveItemToTrash(path))
        confirmDeletionForGood(path);
}

void FolderViewController::confirmDeletionForGood(const QString &path) {
    shell::ApplicationViewController *root = rootController();
    if (!root)
        return;
    const QString name = QFileInfo(path).fileName();
    auto *alert = new platform::Alert(
        tr("Delete “%1” for good?").arg(name),
        tr("It can't be moved to the trash here. Deleted, it can't be brought back."));
    alert->addAction(tr("Cancel"), platform::Alert::ActionStyle::Cancel);
    QPointer<FolderViewController> self(this);
    alert->addAction(tr("Delete"), platform::Alert::ActionStyle::Destructive, [self, path] {
        PathController *store = FolderServices::currentPathController();
        platform::Error error;
        if (store && !store->removeItemAtPath(path, &error) && self) {
            if (shell::ApplicationViewController *root = self->rootController())
                root->presentError(error);
        }
    });
    root->presentViewController(alert, true);
}

void FolderViewController::offerTextName(const PathModel &entry, bool thenOpen) {
    const QPointer<FolderViewController> self(this);
    EncodedNames::offerTextName(rootController(), entry.name(), entry.encodedPath(), thenOpen,
                                [self, thenOpen](const QString &renamed) {
                                    shell::ApplicationViewController *root =
                                        self ? self->rootController() : nullptr;
                                    if (thenOpen && root)
                                        root->openItem(renamed, true);
                                });
}

void FolderViewController::searchViewTextDidChange(SearchViewController *controller) {
    Q_UNUSED(controller);
    syncViewWithDisk(false);
}

void FolderViewController::pathsChangedNotification(const platform::Notification &notification) {
    if (!isViewLoaded())
        return;
    QStringList changed = notification.userInfo.value(StateChangedPathsKey).toStringList();
    changed += notification.userInfo.value(ActivityChangedPathsKey).toStringList();
    QSet<int> rows;
    for (const QString &changedPath : std::as_const(changed)) {
        // Only rows that are shown: a path of another folder, or one not listed, reloads nothing.
        const int row = rowForPath(changedPath);
        if (row >= 0)
            rows.insert(row);
    }
    for (int row : std::as_const(rows))
        folderView()->reloadRow(row);
}

void FolderViewController::pathViewPopupMenuView(shell::TitleFieldController *controller) {
    Q_UNUSED(controller);
    shell::MenuView *menu = shell::MenuView::sharedInstance();
    const auto item = [](const QString &text, const QString &data) {
        return shell::MenuViewItem::menuViewItem(text, 1, true, false, data);
    };
    QList<shell::MenuViewItem> items;
    items << item(tr("Rename"), QStringLiteral("rename"));
    items << item(tr("Import From Cloud Storage"), QStringLiteral("import"));
    items << shell::MenuViewItem::separatorItem();
    items << item(tr("Sync All Now"), QStringLiteral("sync"));
    items << item(tr("Sync This Folder"), QStringLiteral("sync-directory"));
    menu->setItems(items);
    menu->setTarget(this);
    menu->setAction([this](shell::MenuView *chosen) {
        const QList<shell::MenuViewItem> &selected = chosen->selectedItems();
        const QString choice = selected.isEmpty() ? QString() : selected.last().userData.toString();
        chosen->close();
        pathViewPopupMenuViewChoice(choice);
    });
}

void FolderViewController::import(QObject *sender) {
    Q_UNUSED(sender);
    delete m_cloudImport.data();
    m_cloudImport = new CloudImport(this);
    m_cloudImport->import();
}

void FolderViewController::pathViewPopupMenuViewChoice(const QString &choice) {
    if (choice == QLatin1String("rename"))
        rename();
    else if (choice == QLatin1String("import"))
        import();
    else if (choice == QLatin1String("sync"))
        sync();
    else if (choice == QLatin1String("sync-directory"))
        syncDirectory();
}
