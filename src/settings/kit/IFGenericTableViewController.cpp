#include "settings/kit/IFGenericTableViewController.h"

#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "settings/kit/IFTextViewTableView.h"
#include "settings/kit/SettingsEnvironment.h"
#include "shell/ApplicationViewController.h"
#include "shell/ShellKeys.h"
#include "shell/drawing/CurrentAppearance.h"

#include <QAction>
#include <QPointer>
#include <QTimer>

IFGenericTableViewController::IFGenericTableViewController(QObject *parent)
    : platform::ViewController(parent) {
    connect(&CurrentAppearance::instance(), &CurrentAppearance::appearanceChanged, this,
            [this]() { applyAppearanceColors(); });
    platform::NotificationCenter::defaultCenter().addObserver(
        this, shell::ApplicationViewWillRotateNotification,
        [this](const platform::Notification &notification) {
            if (isViewLoaded() && view()->isVisible())
                willRotateToInterfaceOrientation(
                    notification.userInfo.value(QStringLiteral("ToOrientation")).toInt(), 0);
        });
}

IFGenericTableViewController::~IFGenericTableViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The rows are this screen's children and go with it.
    tableGroups.clear();
    m_model.reset();
}

void IFGenericTableViewController::loadView() {
    auto *table = new IFTextViewTableView(platform::TableView::Style::Grouped);
    table->setDataSource(this);
    table->setDelegate(this);
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setView(table);
    SettingsEnvironment::nameTableByTitle(table, this);
    m_clearDefaultsCaches = false;
    applyAppearanceColors();
}

void IFGenericTableViewController::applyAppearanceColors() {
    if (!isViewLoaded())
        return;
    tableView()->setColors(SettingsEnvironment::tableColors());
    SettingsEnvironment::applyBarColors(navigationController());
}

IFTextViewTableView *IFGenericTableViewController::tableView() {
    return static_cast<IFTextViewTableView *>(view());
}

platform::NavigationController *IFGenericTableViewController::navigationController() const {
    return platform::NavigationController::of(this);
}

void IFGenericTableViewController::constructTableGroups() {
    tableGroups = {QList<IFCellController *>()};
    tableHeaders.reset();
    tableFooters.reset();
}

void IFGenericTableViewController::clearTableGroups() {
    for (const QList<IFCellController *> &group : std::as_const(tableGroups)) {
        for (IFCellController *row : group) {
            if (row)
                row->deleteLater();
        }
    }
    tableGroups.clear();
    tableHeaders.reset();
    tableFooters.reset();
    m_groupsBuilt = false;
}

void IFGenericTableViewController::ensureGroups() {
    if (m_groupsBuilt)
        return;
    constructTableGroups();
    m_groupsBuilt = true;
    for (const QList<IFCellController *> &group : std::as_const(tableGroups)) {
        for (IFCellController *row : group) {
            if (row && !row->parent())
                row->setParent(this);
        }
    }
}

const QList<QList<IFCellController *>> &IFGenericTableViewController::groups() {
    ensureGroups();
    return tableGroups;
}

void IFGenericTableViewController::updateAndReload() {
    clearTableGroups();
    ensureGroups();
    if (isViewLoaded())
        tableView()->reloadData();
}

platform::Window *IFGenericTableViewController::screenWindow() const {
    if (platform::Window *own = window())
        return own;
    platform::NavigationController *navigation = navigationController();
    return navigation ? navigation->window() : nullptr;
}

void IFGenericTableViewController::setClearDefaultsCaches(bool clear) {
    platform::Window *window = screenWindow();
    if (platform::Device::isPad() && window && window->fillsScreen()) {
        if (shell::ApplicationViewController *root = SettingsEnvironment::rootController()) {
            root->clearDefaultsCaches(true);
            QPointer<shell::ApplicationViewController> guard(root);
            QTimer::singleShot(0, root, [guard]() {
                if (guard)
                    guard->reloadData();
            });
        }
        return;
    }
    m_clearDefaultsCaches = clear;
}

void IFGenericTableViewController::dismissModalViewControllerAction(QObject *sender) {
    Q_UNUSED(sender);
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    const bool reTheme = m_clearDefaultsCaches;
    navigation->dismissViewController(true, [reTheme]() {
        if (!reTheme)
            return;
        if (shell::ApplicationViewController *root = SettingsEnvironment::rootController())
            root->clearDefaultsCaches(true);
    });
}

void IFGenericTableViewController::validate(QObject *sender) {
    Q_UNUSED(sender);
    if (platform::NavigationController *navigation = navigationController()) {
        if (ViewController *popped = navigation->popViewController(true);
            popped && !popped->parent())
            popped->deleteLater();
    }
}

QAction *IFGenericTableViewController::rightBarButtonItem() const {
    return m_rightBarButtonItem;
}

void IFGenericTableViewController::setRightBarButtonItem(QAction *item) {
    if (m_rightBarButtonItem && m_rightBarButtonItem != item)
        m_rightBarButtonItem->deleteLater();
    m_rightBarButtonItem = item;
    if (platform::NavigationController *navigation = navigationController())
        navigation->setRightBarButtonItem(this, item);
}

QAction *IFGenericTableViewController::makeBarButtonItem(const QString &title, bool done,
                                                         std::function<void()> action) {
    auto *item = new QAction(title, this);
    if (done) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
    connect(item, &QAction::triggered, this, [action = std::move(action)]() { action(); });
    return item;
}

QList<QAction *> IFGenericTableViewController::toolbarItems() const {
    QList<QAction *> items;
    for (const QPointer<QAction> &item : m_toolbarItems) {
        if (item)
            items.append(item);
    }
    return items;
}

void IFGenericTableViewController::setToolbarItems(const QList<QAction *> &items, bool animated) {
    for (const QPointer<QAction> &old : std::as_const(m_toolbarItems)) {
        if (old && !items.contains(old.data()))
            old->deleteLater();
    }
    m_toolbarItems.clear();
    for (QAction *item : items)
        m_toolbarItems.append(item);
    if (platform::NavigationController *navigation = navigationController())
        navigation->setToolbarItems(this, items, animated);
}

void IFGenericTableViewController::viewWillAppear(bool animated) {
    tableView()->reloadData();
    platform::NavigationController *navigation = navigationController();
    if (navigation) {
        SettingsEnvironment::applyBarColors(navigation);
        navigation->setToolbarItems(this, toolbarItems(), false);
        navigation->setToolbarHidden(toolbarItems().isEmpty(), animated);
    }
    setRightBarButtonItem(
        makeBarButtonItem(tr("Done"), true, [this]() { dismissModalViewControllerAction(this); }));
    platform::ViewController::viewWillAppear(animated);
}

void IFGenericTableViewController::willRotateToInterfaceOrientation(int orientation,
                                                                    double duration) {
    Q_UNUSED(orientation);
    Q_UNUSED(duration);
    setClearDefaultsCaches(true);
}

IFCellController *IFGenericTableViewController::rowAt(const platform::IndexPath &indexPath) {
    ensureGroups();
    if (indexPath.section < 0 || indexPath.section >= tableGroups.size())
        return nullptr;
    const QList<IFCellController *> &group = tableGroups[indexPath.section];
    return indexPath.row >= 0 && indexPath.row < group.size() ? group[indexPath.row] : nullptr;
}

int IFGenericTableViewController::numberOfSectionsInTableView(platform::TableView *tableView) {
    Q_UNUSED(tableView);
    ensureGroups();
    return tableGroups.size();
}

int IFGenericTableViewController::numberOfRowsInSection(platform::TableView *tableView,
                                                        int section) {
    Q_UNUSED(tableView);
    ensureGroups();
    return section >= 0 && section < tableGroups.size() ? tableGroups[section].size() : 0;
}

platform::TableViewCell *
IFGenericTableViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                                    const platform::IndexPath &indexPath) {
    IFCellController *row = rowAt(indexPath);
    return row ? row->cellForRowAtIndexPath(tableView, indexPath) : nullptr;
}

double IFGenericTableViewController::heightForRowAtIndexPath(platform::TableView *tableView,
                                                             const platform::IndexPath &indexPath) {
    IFCellController *row = rowAt(indexPath);
    return row ? row->heightForRowAtIndexPath(tableView, indexPath) : -1;
}

void IFGenericTableViewController::didSelectRowAtIndexPath(platform::TableView *tableView,
                                                           const platform::IndexPath &indexPath) {
    if (IFCellController *row = rowAt(indexPath))
        row->didSelectRowAtIndexPath(tableView, indexPath);
}

namespace {
QString entryAt(const std::optional<QStringList> &entries, int section) {
    if (!entries || section < 0 || section >= entries->size())
        return {};
    return entries->at(section);
}
} // namespace

QString IFGenericTableViewController::titleForHeaderInSection(platform::TableView *tableView,
                                                              int section) {
    Q_UNUSED(tableView);
    ensureGroups();
    return entryAt(tableHeaders, section);
}

QString IFGenericTableViewController::titleForFooterInSection(platform::TableView *tableView,
                                                              int section) {
    Q_UNUSED(tableView);
    ensureGroups();
    return entryAt(tableFooters, section);
}
