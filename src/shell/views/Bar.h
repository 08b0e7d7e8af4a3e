#pragma once

#include "shell/views/BarLayout.h"
#include "shell/views/Button.h"
#include "shell/views/ViewAdditions.h"

#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace shell {

// The common base of the title, search and tool bars: an opaque strip that blends with its
// pane, as high as twice the leading, with an inner padding set by the pane and optional
// one-point dividers at its top (inside the padding) and bottom (on its last row).
class Bar : public QWidget, public Refreshable, public Padded {
    Q_OBJECT

public:
    explicit Bar(QWidget *parent = nullptr);

    QMarginsF padding() const override { return m_padding; }
    void setPadding(const QMarginsF &padding);

    bool drawTopDivider() const { return !m_topDivider->isHidden(); }
    void setDrawTopDivider(bool draw) { m_topDivider->setHidden(!draw); }
    bool drawBottomDivider() const { return !m_bottomDivider->isHidden(); }
    void setDrawBottomDivider(bool draw) { m_bottomDivider->setHidden(!draw); }
    QWidget *topDividerView() const { return m_topDivider; }
    QWidget *bottomDividerView() const { return m_bottomDivider; }

    // The given width and twice the leading.
    QSizeF sizeThatFits(const QSizeF &size) const;

    void refreshFromDefaults() override;

    // Lays the bar out now (the pane and the tests call it; resizing does too).
    void layoutNow();

protected:
    // A button placed at one of the bar's edges, with the width and image insets it was handed
    // over with.
    struct EdgeButton {
        QPointer<Button> button;
        BarLayout::ButtonSpec original;

        std::optional<BarLayout::ButtonSpec> spec() const {
            return button ? std::optional(original) : std::nullopt;
        }
    };
    // Replaces the button in slot (the old one is removed and deleted).
    void replaceEdgeButton(EdgeButton &slot, Button *button);
    void applyEdgeButtons(const BarLayout::EdgeButtons &placed, EdgeButton &left,
                          EdgeButton &right);

    virtual void layoutContent() {}
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QMarginsF m_padding;
    QWidget *m_topDivider;
    QWidget *m_bottomDivider;
};

} // namespace shell
