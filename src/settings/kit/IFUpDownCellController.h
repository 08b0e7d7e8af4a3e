#pragma once

#include "components/controls/UpDownControl.h"
#include "settings/kit/IFCellController.h"

// A row with a stepper between a minimum and a maximum; each step stores the value as a
// single-precision number and tells the update target with the stepper as sender.
class IFUpDownCellController : public IFValueCellController {
    Q_OBJECT

public:
    static constexpr double RowHeight = 90;

    IFUpDownCellController(const QString &label, double stepValue, double minValue, double maxValue,
                           UpDownControl::ValueFormatter valueFormatter, const QString &units,
                           const QString &key, std::shared_ptr<IFCellModel> model,
                           QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(platform::TableView *tableView,
                                   const platform::IndexPath &indexPath) override;
    void upDownAction(QObject *control);

private:
    double m_stepValue;
    double m_minValue;
    double m_maxValue;
    UpDownControl::ValueFormatter m_valueFormatter;
    QString m_units;
    bool m_enabled = true;
};
