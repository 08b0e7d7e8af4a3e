#pragma once

#include "shell/views/ViewAdditions.h"

#include <QWidget>

namespace shell {

// Paints the pane's background colour over the edge of the content next to a bar: solid at
// the bar (the top edge, or the bottom edge when flipped) and fading out towards the content.
// Touches pass through.
class GradientFadeView : public QWidget, public Refreshable {
    Q_OBJECT

public:
    explicit GradientFadeView(QWidget *parent = nullptr);

    bool flipped() const { return m_flipped; }
    // Takes effect at the next redraw.
    void setFlipped(bool flipped) { m_flipped = flipped; }

    void refreshFromDefaults() override { update(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_flipped = false;
};

} // namespace shell
