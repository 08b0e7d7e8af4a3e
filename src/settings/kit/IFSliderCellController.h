#pragma once

#include "settings/kit/IFCellController.h"

// A row with a slider between two values; every step of a drag stores the value as a
// single-precision number and tells the update target with the slider as sender.
class IFSliderCellController : public IFValueCellController {
    Q_OBJECT

public:
    IFSliderCellController(const QString &label, double minValue, double maxValue,
                           const QString &key, std::shared_ptr<IFCellModel> model,
                           QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    void sliderAction(QObject *control);

private:
    double m_minValue;
    double m_maxValue;
    bool m_enabled = true;
};
