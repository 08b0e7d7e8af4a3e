#include "shell/ApplicationViewController.h"

#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "shell/BrowserViewController.h"
#include "shell/ItemViewController.h"
#include "shell/NavigationPlanner.h"
#include "shell/PathServices.h"
#include "shell/ShellKeys.h"
#include "shell/ShellServices.h"
#include "shell/WindowHost.h"
#include "shell/urls/UserActivityHandler.h"
#include "shell/views/ApplicationView.h"
#include "shell/views/BrowserView.h"
#include "shell/views/ViewAdditions.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

namespace shell {

namespace {

constexpr int AnimatedSyncDelayMs = 400;

QString parentOf(const QString &path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

ItemViewController *makeItem(ItemViewController::Kind kind, const QString &path) {
    const ShellServices &services = ShellServices::shared();
    const auto &make = kind == ItemViewController::Kind::Folder ? services.makeFolderViewController
                                                                : services.makeFileViewController;
    if (make) {
        if (ItemViewController *item = make(path))
            return item;
    }
    // Without the folder list or the editor in this build, the item base stands for the path.
    return new ItemViewController(kind, path);
}

void replaceSecondaryItem(BrowserViewController *pane, const QString &path, bool editingPath) {
    pane->beginUpdates();
    // The pane's view still shows the popped item until the batch closes.
    std::unique_ptr<ItemViewController> popped(pane->pop(false));
    pane->push(makeItem(ItemViewController::Kind::File, path), false);
    pane->endUpdates(editingPath);
}

} // namespace

PathServices *ApplicationViewController::pathServices() {
    ApplicationController *application = ApplicationController::shared();
    return application ? application->pathController() : nullptr;
}

void ApplicationViewController::setPrimaryBrowser(BrowserViewController *browser) {
    m_primaryBrowser = browser;
}

void ApplicationViewController::setSecondaryBrowser(BrowserViewController *browser) {
    m_secondaryBrowser = browser;
}

void ApplicationViewController::loadView() {
    auto *view = new ApplicationView();
    m_primaryBrowser->browserView()->setIsPrimaryBrowser(true);
    m_primaryBrowser->viewWillAppear(false);
    view->setPrimaryView(m_primaryBrowser->browserView());
    // The view is in no window yet, so it counts as filling the screen.
    if (platform::Device::isPad()) {
        m_secondaryBrowser->viewWillAppear(false);
        view->setSecondaryView(m_secondaryBrowser->browserView());
    }
    setView(view);
}

ApplicationView *ApplicationViewController::applicationView() {
    return static_cast<ApplicationView *>(view());
}

bool ApplicationViewController::moveKeyboardIntoDocument(const QString &path) {
    ItemViewController *item = documentShown(path);
    if (!item)
        return false;
    item->moveKeyboardIntoContent();
    return true;
}

ItemViewController *ApplicationViewController::documentShown(const QString &path) const {
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return nullptr;
    for (BrowserViewController *pane : {m_secondaryBrowser.data(), m_primaryBrowser.data()}) {
        ItemViewController *item = pane ? pane->currentItemViewController() : nullptr;
        if (item && item->isFileViewController() &&
            QFileInfo(item->path()).canonicalFilePath() == wanted)
            return item;
    }
    return nullptr;
}

bool ApplicationViewController::openItem(const QString &path, bool animated) {
    const bool allowAutosync =
        WindowHost::documentKindSeenFrom(isViewLoaded() ? view() : nullptr) !=
        WindowHost::DocumentKind::Outside;
    return openItem(path, false, allowAutosync, animated);
}

bool ApplicationViewController::openItem(const QString &path, bool editingPath, bool allowAutosync,
                                         bool animated) {
    const bool fills = fillsScreen();
    const bool isPad = platform::Device::isPad();
    QWidget *seenFrom = isViewLoaded() ? view() : nullptr;

    if (WindowHost::documentKindSeenFrom(seenFrom) == WindowHost::DocumentKind::Outside) {
        if (isPad && fills)
            replaceSecondaryItem(m_secondaryBrowser, path, editingPath);
        return true;
    }
    if (m_disableOpenItems)
        return false;
    PathServices *services = pathServices();
    if (!services || path.isEmpty())
        return false;

    const QString root = services->localRoot();
    QStringList stack;
    for (ItemViewController *item : m_primaryBrowser->itemViewControllers())
        stack.append(item->path());
    const NavigationPlanner::Plan plan =
        NavigationPlanner::plan(stack, NavigationPlanner::resolveAgainstRoot(path, root), root,
                                NavigationPlanner::probeFileSystem);

    switch (plan.target) {
    case NavigationPlanner::Plan::Target::Refused:
        return false;
    case NavigationPlanner::Plan::Target::Folder: {
        m_disableOpenItems = true;
        m_primaryBrowser->beginUpdates();
        // The pane's view still shows the top item until the batch closes.
        std::vector<std::unique_ptr<ItemViewController>> popped;
        for (int i = 0; i < plan.pops; ++i)
            popped.emplace_back(m_primaryBrowser->pop(animated));
        for (const QString &folder : plan.pushes)
            m_primaryBrowser->push(makeItem(ItemViewController::Kind::Folder, folder), animated);
        m_primaryBrowser->endUpdates(editingPath);
        m_disableOpenItems = false;
        if (allowAutosync)
            queueSync(plan.path, animated);
        return true;
    }
    case NavigationPlanner::Plan::Target::File:
        if (isPad && fills) {
            replaceSecondaryItem(m_secondaryBrowser, plan.path, editingPath);
        } else {
            m_primaryBrowser->beginUpdates();
            m_primaryBrowser->push(makeItem(ItemViewController::Kind::File, plan.path), animated);
            m_primaryBrowser->endUpdates(editingPath);
        }
        if (allowAutosync)
            queueSync(parentOf(plan.path), animated);
        return true;
    }
    return false;
}

void ApplicationViewController::queueSync(const QString &folder, bool animated) {
    PathServices *services = pathServices();
    if (!services || !services->syncAutomatically())
        return;
    if (!animated) {
        services->enqueueFolderSyncPathOperationRequest(folder);
        return;
    }
    QTimer::singleShot(AnimatedSyncDelayMs, this, [folder]() {
        if (PathServices *later = pathServices())
            later->enqueueFolderSyncPathOperationRequest(folder);
    });
}

void ApplicationViewController::rememberShownFolder() {
    // A new item goes into the remembered open folder: with several windows, that is the folder
    // of the window the command came from.
    ItemViewController *item = m_primaryBrowser->currentItemViewController();
    WindowHost *host = WindowHost::owning(this);
    PathServices *paths = host ? host->pathController() : nullptr;
    if (!item || !item->isFolderViewController() || !paths || !host->localDocumentShown())
        return;
    if (paths->openFolderPath() != item->path())
        paths->setOpenFolderPath(item->path(), host->rememberingWindow());
}

void ApplicationViewController::newFile(QObject *sender) {
    Q_UNUSED(sender);
    setUserActivity(platform::UserActivity::offered(
        UserActivityHandler::NewFileActivityType, QStringLiteral("Kelvora New File"),
        {{QStringLiteral("testKey"), QStringLiteral("testValue")}}));
    createItem(false);
}

void ApplicationViewController::newFolder(QObject *sender) {
    Q_UNUSED(sender);
    setUserActivity(platform::UserActivity::offered(
        UserActivityHandler::NewFolderActivityType, QStringLiteral("Kelvora New Folder"),
        {{QStringLiteral("testFolder"), QStringLiteral("testFolderValue")}}));
    createItem(true);
}

void ApplicationViewController::createItem(bool folder) {
    PathServices *services = pathServices();
    if (!services)
        return;
    if (isViewLoaded())
        applicationView()->setIgnoreNextKeyboardHideShowIfKeyboardIsShowing();
    rememberShownFolder();
    platform::Error error;
    const QString created = services->createItemAtPath(QString(), folder, &error);
    if (created.isEmpty()) {
        presentError(error ? error
                           : platform::Error(platform::CocoaErrorDomain, 0,
                                             tr("The item could not be created.")));
        return;
    }
    openItem(created, true, false, true);
}

void ApplicationViewController::search(const QString &text) {
    ItemViewController *item = m_primaryBrowser->currentItemViewController();
    if (SearchFieldController *field = item ? item->searchViewController() : nullptr) {
        field->updateSearchText(text);
        field->notifiySearchFieldChangedAfterDelay(double(0.0000001f));
    }
}

void ApplicationViewController::searchPad(const QString &text) {
    ItemViewController *item = m_secondaryBrowser->currentItemViewController();
    if (SearchFieldController *field = item ? item->searchViewController() : nullptr) {
        field->updateSearchText(text);
        field->notifiySearchFieldChangedAfterDelay(double(0.0000001f));
    }
}

void ApplicationViewController::showSettings(QObject *sender) {
    Q_UNUSED(sender);
    hideKeyboard();
    resignFirstResponder();
    const auto &make = ShellServices::shared().viewControllerForDisplayingSettings;
    if (!make)
        return;
    if (platform::ViewController *settings = make())
        presentViewController(settings, true);
}

void ApplicationViewController::presentError(const platform::Error &error) {
    if (!error)
        return;
    auto *alert = new platform::Alert(QString(), error.description());
    alert->addAction(QStringLiteral("OK"), platform::Alert::ActionStyle::Default);
    presentViewController(alert, true);
}

void ApplicationViewController::saveState() {
    for (BrowserViewController *pane : {m_primaryBrowser.data(), m_secondaryBrowser.data()}) {
        if (ItemViewController *item = pane ? pane->currentItemViewController() : nullptr)
            item->syncViewWithDisk(false);
    }
    platform::UserDefaults::standard().synchronize();
}

void ApplicationViewController::reloadData() {
    for (BrowserViewController *pane : {m_primaryBrowser.data(), m_secondaryBrowser.data()}) {
        ItemViewController *item = pane ? pane->currentItemViewController() : nullptr;
        auto *reloadable =
            item && item->isViewLoaded() ? dynamic_cast<Reloadable *>(item->view()) : nullptr;
        if (reloadable)
            reloadable->reloadData();
    }
}

void ApplicationViewController::hideKeyboard() {
    becomeFirstResponder();
}

void ApplicationViewController::hideKeyboardDarnIt() {
    hideKeyboard();
    // A desktop keyboard has nothing more to dismiss; close an input panel if one is up.
    if (QInputMethod *input = QGuiApplication::inputMethod())
        input->hide();
}

QUndoStack *ApplicationViewController::undoManager() const {
    for (BrowserViewController *pane : {m_primaryBrowser.data(), m_secondaryBrowser.data()}) {
        ItemViewController *item = pane ? pane->currentItemViewController() : nullptr;
        if (item && item->isFileViewController())
            return item->undoManager();
    }
    return nullptr;
}

bool ApplicationViewController::lockOrientation() const {
    if (platform::Device::isPad() && fillsScreen())
        return false;
    return platform::UserDefaults::standard().boolForKey(LockOrientationDefaultsKey);
}

int ApplicationViewController::lockedOrientation() const {
    return int(platform::UserDefaults::standard().integerForKey(LockedOrientationDefaultsKey));
}

int ApplicationViewController::supportedInterfaceOrientations() const {
    ApplicationController *application = ApplicationController::shared();
    const ApplicationViewController *root = application && application->applicationViewController()
                                                ? application->applicationViewController()
                                                : this;
    if (!root->lockOrientation())
        return 30;
    switch (root->lockedOrientation()) {
    case 1:
        return 2;
    case 2:
        return 4;
    case 3:
        return 8;
    case 4:
        return 16;
    default:
        return 30;
    }
}

} // namespace shell
