#include "shell/BrowserViewController.h"

#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/DocumentBrowserScreen.h"
#include "shell/ItemViewController.h"
#include "shell/LiveSettings.h"
#include "shell/PathServices.h"
#include "shell/ShellKeys.h"
#include "shell/ShellServices.h"
#include "shell/WindowHost.h"
#include "shell/support/PathChangeKeys.h"
#include "shell/support/StringAdditions.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/InterfaceImages.h"
#include "shell/views/MenuView.h"
#include "shell/views/Searchbar.h"
#include "shell/views/Titlebar.h"
#include "shell/views/ViewNotifications.h"

#include <QCoreApplication>
#include <QDir>

namespace shell {

namespace {

QStringList pathsUnder(const QVariantMap &userInfo, const QString &key) {
    QStringList paths;
    const QVariant value = userInfo.value(key);
    for (const QVariant &entry : value.toList()) {
        if (entry.typeId() == QMetaType::QString)
            paths.append(entry.toString());
    }
    return paths;
}

QString parentOf(const QString &path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

bool isInside(const QString &path, const QString &folder) {
    return StringAdditions::isPathInsideFolder(path, folder);
}

} // namespace

BrowserViewController::BrowserViewController(QObject *parent)
    : ViewController(parent) {
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, PathsChangedNotification,
                       [this](const platform::Notification &n) { pathsChangedNotification(n); });
    LiveSettings::onChange(this, {ScrollsHeadingsDefaultsKey},
                           [this] { scrollsHeadingsChanged(); });
    // A popup menu does not survive the panes moving for focus mode.
    center.addObserver(this, DocumentFocusModeAnimationWillStart,
                       [](const platform::Notification &) {
                           if (MenuView *menu = MenuView::sharedInstance())
                               menu->closeIfShowing();
                       });
    if (const auto &make = ShellServices::shared().makeDocumentBrowserViewController)
        setDocumentBrowserViewController(make());
}

BrowserViewController::~BrowserViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (isViewLoaded())
        browserView()->setViewController(nullptr, false, false, false);
    // The items' views live in the pane's view; let the items take them down first.
    for (const QPointer<ItemViewController> &item : m_items)
        delete item.data();
}

void BrowserViewController::loadView() {
    auto *view = new BrowserView();
    ApplicationController *application = ApplicationController::shared();
    if (application && application->applicationViewController())
        view->setHeaderBarsScroll(application->applicationViewController()->scrollsHeadings());
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setView(view);
}

BrowserView *BrowserViewController::browserView() {
    return static_cast<BrowserView *>(view());
}

ItemViewController *BrowserViewController::currentItemViewController() const {
    for (auto it = m_items.crbegin(); it != m_items.crend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

QList<ItemViewController *> BrowserViewController::itemViewControllers() const {
    QList<ItemViewController *> items;
    for (const QPointer<ItemViewController> &item : m_items) {
        if (item)
            items.append(item);
    }
    return items;
}

void BrowserViewController::setDocumentBrowserViewController(DocumentBrowserScreen *screen) {
    if (screen && !screen->parent())
        screen->setParent(this);
    m_documentBrowser = screen;
}

void BrowserViewController::beginUpdates() {
    ++m_updating;
}

void BrowserViewController::endUpdates(bool editingPath) {
    const bool fillsScreen = platform::Device::isPad() && platform::Window::viewFillsScreen(view());
    if (m_updating == 0) {
        qWarning("BrowserViewController: endUpdates without beginUpdates ignored");
        return;
    }
    if (--m_updating != 0)
        return;
    browserView()->setViewController(currentItemViewController(), editingPath, m_updatingIsAnimated,
                                     m_updatingIsPush);
    if (WindowHost::documentKindSeenFrom(view()) == WindowHost::DocumentKind::Local)
        updateTitlebarButtons(fillsScreen);
}

void BrowserViewController::updateTitlebarButtons(bool fillsScreen) {
    Titlebar *titlebar = browserView()->titlebar();
    ItemViewController *top = currentItemViewController();
    ApplicationController *application = ApplicationController::shared();
    PathServices *services = application ? application->pathController() : nullptr;
    const QString root = services ? QDir::cleanPath(services->localRoot()) : QString();
    if (!top || (!root.isEmpty() && QDir::cleanPath(top->path()) == root)) {
        titlebar->setLeftButton(nullptr);
        if (top && !top->isFolderViewController() && !fillsScreen)
            titlebar->setRightButton(nullptr);
        return;
    }
    if (fillsScreen && !browserView()->isPrimaryBrowser()) {
        titlebar->setLeftButton(nullptr);
        return;
    }
    Button *backButton = Button::withImage(
        InterfaceImages::image(QStringLiteral("back.png")),
        QCoreApplication::translate("Kelvora", "Back"), QString(), [this]() { back(); },
        QMarginsF(5, 0, 10, 0));
    titlebar->setLeftButton(backButton);
}

void BrowserViewController::push(ItemViewController *item, bool animated) {
    if (!item)
        return;
    beginUpdates();
    item->setParent(this);
    m_items.append(item);
    item->setParentViewController(this);
    m_updatingIsPush = true;
    m_updatingIsAnimated = animated;
    endUpdates(false);
}

ItemViewController *BrowserViewController::pop(bool animated) {
    m_items.removeAll(nullptr);
    if (m_items.isEmpty())
        return nullptr;
    beginUpdates();
    ItemViewController *item = m_items.takeLast();
    item->setParentViewController(nullptr);
    m_updatingIsPush = false;
    m_updatingIsAnimated = animated;
    endUpdates(false);
    item->setParent(nullptr);
    return item;
}

ApplicationViewController *BrowserViewController::windowRootController() const {
    // The root controller of this pane, wherever the window shows it: as its root or presented
    // over its document browser.
    if (auto *own = qobject_cast<ApplicationViewController *>(parent()))
        return own;
    WindowHost *host = isViewLoaded()
                           ? WindowHost::of(const_cast<BrowserViewController *>(this)->view())
                           : nullptr;
    return host ? host->applicationViewController() : nullptr;
}

void BrowserViewController::back(QObject *sender) {
    Q_UNUSED(sender);
    browserView()->searchbar()->setHidden(true);
    ItemViewController *top = currentItemViewController();
    ApplicationViewController *root = windowRootController();
    if (top && root)
        root->openItem(parentOf(top->path()), true);
}

void BrowserViewController::goFilesBrowser(QObject *sender) {
    Q_UNUSED(sender);
    if (!m_documentBrowser)
        return;
    platform::Window *window = isViewLoaded() ? platform::Window::windowOf(view()) : nullptr;
    if (!window && ApplicationController::shared())
        window = ApplicationController::shared()->window();
    if (window)
        window->transitionToRootViewController(m_documentBrowser, 0.65, 0.5);
}

void BrowserViewController::scrollsHeadingsChanged() {
    ApplicationController *application = ApplicationController::shared();
    if (application && application->applicationViewController())
        browserView()->setHeaderBarsScroll(
            application->applicationViewController()->scrollsHeadings());
}

void BrowserViewController::pathsChangedNotification(const platform::Notification &notification) {
    if (refreshNeeded(notification.userInfo)) {
        if (ItemViewController *item = currentItemViewController())
            item->syncViewWithDisk(true);
    }
}

bool BrowserViewController::refreshNeeded(const QVariantMap &userInfo) {
    bool refresh = false;
    for (const QString &removed : pathsUnder(userInfo, RemovedPathsKey)) {
        ItemViewController *item = currentItemViewController();
        if (!item || item->path().isEmpty())
            continue;
        const QString path = item->path();
        if (path == removed || isInside(path, removed) || path == parentOf(removed))
            refresh = true;
    }
    for (const QVariant &entry : userInfo.value(MovedPathsKey).toList()) {
        ItemViewController *item = currentItemViewController();
        const QVariantMap move = entry.toMap();
        const QString from = move.value(FromPathKey).toString();
        const QString to = move.value(ToPathKey).toString();
        if (!item || from.isEmpty() || to.isEmpty())
            continue;
        const QString path = item->path();
        if (const QString moved = StringAdditions::pathAfterMove(path, from, to); !moved.isNull()) {
            item->setPath(moved);
            // A folder list's rows moved with it: listed again, each row stands for its new path.
            refresh = refresh || item->isFolderViewController();
        } else if (item->isFolderViewController() &&
                   (parentOf(from) == path || parentOf(to) == path)) {
            refresh = true;
        }
    }
    for (const QString &modified : pathsUnder(userInfo, ModifiedPathsKey)) {
        ItemViewController *item = currentItemViewController();
        if (!item)
            continue;
        if (modified == item->path() ||
            (item->isFolderViewController() && parentOf(modified) == item->path()))
            refresh = true;
    }
    for (const QString &created : pathsUnder(userInfo, CreatedPathsKey)) {
        ItemViewController *item = currentItemViewController();
        if (item && item->isFolderViewController() && parentOf(created) == item->path())
            refresh = true;
    }
    return refresh;
}

} // namespace shell
