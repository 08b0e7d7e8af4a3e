#pragma once

#include "shell/views/PopupLayout.h"
#include "shell/views/ViewAdditions.h"

#include "platform/ui/FocusReturn.h"

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace shell {

class ApplicationView;
class HUDBorderView;

// The base of every popup: a transparent view over the root view that holds one content view
// in a rounded, shadowed panel next to an anchor, keeps it clear of the keyboard, fades in and
// out in 0.1 s and closes when the user presses anywhere outside the content or presses Escape.
// While it shows, the content has the keyboard focus (Tab does not leave it); when it closes,
// the focus goes back to the control that had it before, or, for a press outside, to the
// control pressed when that one takes the focus by a click (the text, say).
class HUDBackgroundView : public QWidget, public Refreshable {
    Q_OBJECT
    Q_PROPERTY(double alpha READ alpha WRITE setAlpha)

public:
    explicit HUDBackgroundView(QWidget *parent = nullptr);
    ~HUDBackgroundView() override;

    // The content; subclasses supply it.
    virtual QWidget *hudView() const { return nullptr; }

    using QWidget::show;
    // Shows the popup over root (the root view of the window it belongs to).
    virtual void show(ApplicationView *root);
    void close();
    void closeIfShowing();

    // Shows not yet matched by a close (never below 0).
    unsigned showing() const { return m_showing; }

    QWidget *anchorView() const { return m_anchorView; }
    void setAnchorView(QWidget *view) { m_anchorView = view; }
    int anchorRelativePosition() const { return m_position; }
    void setAnchorRelativePosition(int position) { m_position = position; }
    QPointF offsetPosition() const { return m_offset; }
    void setOffsetPosition(const QPointF &offset) { m_offset = offset; }
    QSizeF borderInset() const { return m_borderInset; }
    void setBorderInset(const QSizeF &inset) { m_borderInset = inset; }
    HUDBorderView *hudBorderView() const { return m_border; }

    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);

    void refreshFromDefaults() override { layoutNow(); }
    virtual void layoutNow();

protected:
    // After the closing fade, unless the popup was shown again meanwhile.
    virtual void didClose() {}
    // The content's wanted size; subclasses measure it before the base layout runs.
    QSizeF m_hudViewSize;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;
    // Adds the content above the border panel; subclasses call it once their content exists.
    void installHudView();

private:
    void observeKeyboard(bool observe);

    unsigned m_showing = 0;
    quint64 m_generation = 0;
    QPointF m_offset;
    QSizeF m_borderInset{-10, -10};
    int m_position = PopupLayout::Below;
    QPointer<QWidget> m_anchorView;
    platform::FocusReturn m_focusReturn;
    HUDBorderView *m_border;
    QGraphicsOpacityEffect *m_opacity;
    double m_alpha = 1;
    bool m_observingKeyboard = false;
};

} // namespace shell
