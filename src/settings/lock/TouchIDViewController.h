#pragma once

#include "platform/ui/ViewController.h"

class QCheckBox;
class QLabel;
class QListWidget;

namespace settings {

// The lock settings where biometrics can be used: set or delete the lock's passcode and turn the
// use of biometrics on or off. The rows' label colours are fixed when they are built; the switch
// follows every later change of the passcode, the defaults and the application's activation.
class TouchIDViewController : public platform::ViewController {
    Q_OBJECT

public:
    enum Row { SetPasscodeRow = 0, DeletePasscodeRow = 1, UseTouchIDRow = 2 };

    explicit TouchIDViewController(QObject *parent = nullptr);
    ~TouchIDViewController() override;

    int numberOfRows() const { return 3; }
    QString rowLabel(int row);
    QColor rowLabelColor(int row);
    QCheckBox *touchIDSwitch();
    QListWidget *tableView();

    void didSelectRow(int row);
    void updateCells();
    void configureTouchIDToggle();

    void userTappedSetPasscode();
    void userTappedDeletePasscode();
    void userTappedSwitch(QCheckBox *sender);

    void viewWillAppear(bool animated) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    QLabel *makeRowLabel(const QString &text, const QColor &color);
    void refresh();

    QListWidget *m_table = nullptr;
    QLabel *m_setPasscodeCell = nullptr;
    QLabel *m_deletePasscodeCell = nullptr;
    QLabel *m_useTouchIDLabel = nullptr;
    QWidget *m_useTouchIDToggleCell = nullptr;
    QCheckBox *m_touchIDSwitch = nullptr;
};

} // namespace settings
