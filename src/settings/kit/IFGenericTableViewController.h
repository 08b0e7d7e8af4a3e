#pragma once

#include "platform/ui/ViewController.h"
#include "platform/ui/table/TableView.h"
#include "settings/kit/IFCellController.h"
#include "settings/kit/IFCellModel.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class QAction;
class IFTextViewTableView;

namespace platform {
class NavigationController;
class Window;
} // namespace platform

// A settings screen: a grouped table of rows, each handled by an IFCellController, all reading
// and writing through one model. Subclasses fill tableGroups (and, when they want them,
// tableHeaders and tableFooters, one entry per group) in constructTableGroups(); the groups are
// built at the table's first request and again by updateAndReload().
//
// The screen's Done button closes the whole settings. A change that shows in the whole
// application marks the screen (setClearDefaultsCaches); closing a marked screen re-themes every
// window once the settings are gone. Where the window fills the screen the re-theme follows each
// change instead.
class IFGenericTableViewController : public platform::ViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
    Q_OBJECT

public:
    explicit IFGenericTableViewController(QObject *parent = nullptr);
    ~IFGenericTableViewController() override;

    const std::shared_ptr<IFCellModel> &model() const { return m_model; }
    void setModel(std::shared_ptr<IFCellModel> model) { m_model = std::move(model); }

    bool clearDefaultsCaches() const { return m_clearDefaultsCaches; }
    void setClearDefaultsCaches(bool clear);

    // Builds the groups; the kit's own version makes one empty group.
    virtual void constructTableGroups();
    // Forgets the groups (their rows go away on the next turn of the event loop).
    void clearTableGroups();
    // Builds the groups again and reloads the table.
    void updateAndReload();

    // Closes the settings: the navigation controller dismisses itself; a marked screen then
    // re-themes every window.
    virtual void dismissModalViewControllerAction(QObject *sender = nullptr);
    // Pops the screen from its navigation controller.
    void validate(QObject *sender = nullptr);

    IFTextViewTableView *tableView();
    // The window showing this screen, or the one its navigation controller is in while the
    // screen is being pushed.
    platform::Window *screenWindow() const;
    platform::NavigationController *navigationController() const;

    // The right button of the navigation bar while this screen is on top (owned by the screen).
    QAction *rightBarButtonItem() const;
    void setRightBarButtonItem(QAction *item);
    // A button for the navigation bar, owned by this screen; done: the bold style.
    QAction *makeBarButtonItem(const QString &title, bool done, std::function<void()> action);
    QList<QAction *> toolbarItems() const;
    void setToolbarItems(const QList<QAction *> &items, bool animated);

    // The groups as built (for the row controllers and tests).
    const QList<QList<IFCellController *>> &groups();

    void viewWillAppear(bool animated) override;
    // Marks the screen, as a rotation changes the layout of every window.
    void willRotateToInterfaceOrientation(int orientation, double duration);

    // TableViewDataSource and TableViewDelegate
    int numberOfSectionsInTableView(platform::TableView *tableView) override;
    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(platform::TableView *tableView,
                                   const platform::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &indexPath) override;
    QString titleForHeaderInSection(platform::TableView *tableView, int section) override;
    QString titleForFooterInSection(platform::TableView *tableView, int section) override;

protected:
    void loadView() override;

    // What constructTableGroups() fills in.
    QList<QList<IFCellController *>> tableGroups;
    std::optional<QStringList> tableHeaders;
    std::optional<QStringList> tableFooters;

private:
    void ensureGroups();
    IFCellController *rowAt(const platform::IndexPath &indexPath);
    void applyAppearanceColors();

    std::shared_ptr<IFCellModel> m_model;
    bool m_clearDefaultsCaches = false;
    bool m_groupsBuilt = false;
    QPointer<QAction> m_rightBarButtonItem;
    QList<QPointer<QAction>> m_toolbarItems;
};
