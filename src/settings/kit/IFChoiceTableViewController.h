#pragma once

#include "platform/ui/ViewController.h"
#include "platform/ui/table/TableView.h"
#include "settings/kit/IFCellController.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

class QAction;

// The list a choice row opens: one row per choice, a check mark at the stored one. Picking a row
// stores its value (its choice value, else its position) and tells the update target.
class IFChoiceTableViewController : public platform::ViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate {
    Q_OBJECT

public:
    explicit IFChoiceTableViewController(QObject *parent = nullptr);

    QStringList choices;
    std::optional<QVariantList> choiceValues;
    std::shared_ptr<IFCellModel> model;
    QString key;
    QString footerNote;
    QPointer<QObject> updateTarget;
    IFAction updateAction;

    platform::TableView *tableView();
    // The "Close" button: closes the whole settings, without a re-theme.
    QAction *closeButton() const { return m_closeButton; }
    void dismissModalViewControllerAction(QObject *sender = nullptr);

    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(platform::TableView *tableView,
                                   const platform::IndexPath &indexPath) override;
    QString titleForFooterInSection(platform::TableView *tableView, int section) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &indexPath) override;

protected:
    void loadView() override;

private:
    bool isStoredChoice(int row) const;

    QPointer<QAction> m_closeButton;
};
