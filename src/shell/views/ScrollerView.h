#pragma once

#include "shell/views/InterfaceImages.h"
#include "shell/views/ViewAdditions.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {
class ScrollModel;
}

namespace shell {

// What the scroller needs from its pane.
class ScrollerHost {
public:
    virtual ~ScrollerHost() = default;
    // The content's scroll model, or nullptr without content.
    virtual platform::ScrollModel *contentModel() const = 0;
    // The scroll view the user is moving (the content or a margin).
    virtual platform::ScrollModel *activeModel() const = 0;
    virtual bool performingScrollAnimation() const = 0;
};

// The pane's own scroll indicator: a thumb along the right edge that fades in while the
// content scrolls and out 0.1 s after it stops, keeps a minimum length, shrinks when the
// content is pulled beyond its ends, and (when the setting allows) can be touched and dragged
// to scroll the content.
class ScrollerView : public QWidget, public Refreshable {
    Q_OBJECT
    Q_PROPERTY(double thumbAlpha READ thumbAlpha WRITE setThumbAlpha)

public:
    explicit ScrollerView(ScrollerHost *host, QWidget *parent = nullptr);

    void updateFromScrollView(platform::ScrollModel *model, bool fadeInPossible);
    // Scrolls the content to the fraction y / height of the scroller.
    void updateScrollViewFromSelf(double y);

    bool isTracking() const { return m_tracking; }
    bool acceptsTouches() const { return m_acceptsTouches; }
    QRect thumbFrame() const { return m_thumbFrame; }
    double thumbAlpha() const { return m_thumbAlpha; }
    void setThumbAlpha(double alpha);
    // The colour the thumb is tinted with now.
    QColor thumbColor() const { return m_tint; }

    void refreshFromDefaults() override;

    static double widthFactor(bool fullScreenPad) { return fullScreenPad ? 2.3 : 1.7; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void checkForShouldFade();
    void updateTouchability();
    void fade(double to);
    // A button lying under the strip gets the press instead.
    QWidget *buttonBelow(const QPoint &position) const;

    ScrollerHost *m_host;
    QImage m_thumbImage; // only its size counts: the thumb is drawn as a rounded bar
    QColor m_tint;
    QRect m_thumbFrame;
    double m_thumbAlpha = 0;
    bool m_tracking = false;
    bool m_canceledFirst = false;
    bool m_acceptsTouches = false;
    QPointer<QWidget> m_forwardedTo;
    QTimer m_fadeCheck;
};

} // namespace shell
