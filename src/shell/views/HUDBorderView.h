#pragma once

#include "shell/views/ViewAdditions.h"

#include <QWidget>

namespace shell {

// The rounded, shadowed panel behind a popup's content.
class HUDBorderView : public QWidget, public Refreshable {
    Q_OBJECT

public:
    explicit HUDBorderView(QWidget *parent = nullptr);

    void refreshFromDefaults() override { update(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace shell
