#pragma once

#include <QMarginsF>
#include <QObject>
#include <QPointF>
#include <QSizeF>

class QVariantAnimation;

namespace platform {

class ScrollModel;

// Receives the calls of a scroll model. Every method has an empty default, so a delegate only
// overrides what it needs.
class ScrollModelDelegate {
public:
    virtual ~ScrollModelDelegate() = default;
    virtual void scrollViewDidScroll(ScrollModel *) {}
    virtual void scrollViewWillBeginDragging(ScrollModel *) {}
    virtual void scrollViewDidEndDragging(ScrollModel *, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginScrollingAnimation(ScrollModel *) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollModel *) {}
};

// The scrolling state of one scrolling surface: content size, content insets and a content
// offset that may lie outside [0, max] (insets and programmatic offsets such as "scroll the
// first line to the middle" need negative values, which a QScrollBar cannot hold).
//
// The offset is the point of the content shown at the top left of the viewport; the content's
// own top lies at -offset.y, and an offset of -inset.top shows the content just below the top
// inset.
class ScrollModel : public QObject {
    Q_OBJECT

public:
    explicit ScrollModel(QObject *parent = nullptr);
    ~ScrollModel() override;

    QPointF contentOffset() const { return m_offset; }
    // Moves without announcing a programmatic scroll.
    void setContentOffset(const QPointF &offset);
    // A programmatic scroll: the delegate hears scrollViewWillBeginScrollingAnimation first,
    // and scrollViewDidEndScrollingAnimation once the offset has arrived, animated or not.
    void setContentOffset(const QPointF &offset, bool animated);
    void scrollRectToVisible(const QRectF &rect, bool animated);

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);
    QMarginsF contentInset() const { return m_inset; }
    void setContentInset(const QMarginsF &inset);
    QSizeF viewportSize() const { return m_viewport; }
    void setViewportSize(const QSizeF &size);

    // The range a user's scroll may reach: from -inset.top down to the end of the content
    // plus its bottom inset (never above the minimum).
    double minimumOffsetY() const;
    double maximumOffsetY() const;
    double clampedOffsetY(double y) const;

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isAnimatingScroll() const { return m_animation != nullptr; }

    // User interaction, driven by the view that owns the model.
    void beginTracking();
    void dragBy(double dy);
    void endTracking();
    // Stops a running animated scroll where it stands.
    void stopMotion();

    ScrollModelDelegate *delegate() const { return m_delegate; }
    void setDelegate(ScrollModelDelegate *delegate) { m_delegate = delegate; }

    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounce) { m_alwaysBounceVertical = bounce; }

    // Animated scrolls last this long; 0 while platform::Animation is switched off.
    static int animationDurationMs();

Q_SIGNALS:
    void contentOffsetChanged(const QPointF &offset);
    void geometryChanged();

private:
    void finishAnimation();

    QPointF m_offset;
    QSizeF m_contentSize;
    QMarginsF m_inset;
    QSizeF m_viewport;
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    ScrollModelDelegate *m_delegate = nullptr;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace platform
