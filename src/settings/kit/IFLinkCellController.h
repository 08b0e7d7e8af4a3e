#pragma once

#include "settings/kit/IFCellController.h"

#include <QIcon>
#include <QPointer>

namespace platform {
class ViewController;
}

// A row that opens another screen: tapping it hands the screen this row's model (when it is a
// settings screen), titles it with the label and pushes it. The row keeps the screen between
// taps, so it is pushed again with its state.
class IFLinkCellController : public IFCellController {
    Q_OBJECT

public:
    // The row takes controller.
    IFLinkCellController(const QString &label, platform::ViewController *controller,
                         std::shared_ptr<IFCellModel> model, QObject *parent = nullptr);

    QString label() const { return m_label; }
    platform::ViewController *controller() const { return m_controller; }
    // A value text shown at the right (null: none).
    QString choice() const { return m_choice; }
    void setChoice(const QString &choice) { m_choice = choice; }
    QIcon image() const { return m_image; }
    void setImage(const QIcon &image) { m_image = image; }

    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &indexPath) override;

private:
    QString m_label;
    QPointer<platform::ViewController> m_controller;
    std::shared_ptr<IFCellModel> m_model;
    QString m_choice;
    QIcon m_image;
};
