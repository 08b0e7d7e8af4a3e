#pragma once

#include <QPushButton>

namespace platform {

// A push button drawn flat, as its title alone (a bar's button, a screen's quiet Cancel), ringed
// in its title's colour while it has the keyboard: the style marks no flat button.
class FlatButton : public QPushButton {
    Q_OBJECT

public:
    explicit FlatButton(const QString &title, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace platform
