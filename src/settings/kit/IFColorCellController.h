#pragma once

#include "settings/kit/HexColorWheelDelegate.h"
#include "settings/kit/IFCellController.h"

#include <QColor>

// A row showing a stored colour in a swatch; tapping it opens the colour wheel on that colour.
// Every change on the wheel stores the colour and tells the update target, with the wheel screen
// as sender. The wheel gets a copy of the opening screen's right-hand button, so it closes the
// settings the same way.
class IFColorCellController : public IFValueCellController, public HexColorWheelDelegate {
    Q_OBJECT

public:
    IFColorCellController(const QString &label, const QString &key,
                          std::shared_ptr<IFCellModel> model, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // The stored colour (invalid when none or not a colour).
    QColor storedColor() const;

    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &indexPath) override;
    void colorPicker(platform::ViewController *picker, const QColor &color, int userTag) override;

private:
    bool m_enabled = true;
};
