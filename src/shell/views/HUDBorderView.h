#pragma once

#include "shell/views/ViewAdditions.h"

#include <QWidget>

class QPainter;

namespace shell {

// The rounded, shadowed panel behind a popup's content.
class HUDBorderView : public QWidget, public Refreshable {
    Q_OBJECT

public:
    explicit HUDBorderView(QWidget *parent = nullptr);

    void refreshFromDefaults() override { update(); }

    // Paints the panel's shadow for a panel at panel (drawn by the view below the panel, so
    // that it can reach outside the panel's own frame).
    static void paintShadow(QPainter *painter, const QRectF &panel);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace shell
