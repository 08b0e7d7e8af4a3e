#pragma once

#include "platform/ui/ViewController.h"
#include "platform/ui/table/TableView.h"

#include <QColor>
#include <QPointer>

#include <optional>

class QLabel;

namespace platform {
class Switch;
} // namespace platform

namespace settings {

// The lock settings where biometrics can be used: set or delete the lock's passcode and turn the
// use of biometrics on or off. A table of three rows, worked as every settings table is (a click,
// Return, Enter or Space presses a row, the arrows move between rows). The rows' label colours
// are fixed when the screen is first shown; the switch follows every later change of the
// passcode, the defaults and the application's activation.
class TouchIDViewController : public platform::ViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
    Q_OBJECT

public:
    enum Row { SetPasscodeRow = 0, DeletePasscodeRow = 1, UseTouchIDRow = 2 };

    explicit TouchIDViewController(QObject *parent = nullptr);
    ~TouchIDViewController() override;

    int numberOfRows() const { return 3; }
    QString rowLabel(int row);
    QColor rowLabelColor(int row);
    platform::Switch *touchIDSwitch();
    platform::TableView *tableView();

    void didSelectRow(int row);
    void updateCells();
    void configureTouchIDToggle();

    void userTappedSetPasscode();
    void userTappedDeletePasscode();
    void userTappedSwitch(platform::Switch *sender);

    void viewWillAppear(bool animated) override;

    // TableViewDataSource and TableViewDelegate
    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // What the rows show, fixed when they are first built.
    struct RowLooks {
        QString useBiometricsLabel;
        QColor setPasscodeColor;
        QColor deletePasscodeColor;
    };

    // A row showing label in color (the system's when invalid).
    platform::TableViewCell *makeCell(int row, const QString &label, const QColor &color);
    void refresh();

    std::optional<RowLooks> m_looks;
    QPointer<QLabel> m_rowLabels[3];
    QPointer<platform::Switch> m_touchIDSwitch;
};

} // namespace settings
