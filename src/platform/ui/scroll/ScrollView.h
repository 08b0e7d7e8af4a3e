#pragma once

#include "platform/ui/scroll/ScrollModel.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {

// A scrolling surface: a viewport that shows part of one document widget, moved by the
// offset of its ScrollModel. The wheel and touch drags scroll it (mouse drags only when asked,
// since in a text view a mouse drag selects); programmatic scrolls go through the model.
class ScrollView : public QWidget {
    Q_OBJECT

public:
    enum class ContentKind { Plain, Text, Table };

    explicit ScrollView(QWidget *parent = nullptr);
    ~ScrollView() override;

    ScrollModel *model() const { return m_model; }

    // The widget whose content scrolls; owned. Its height is the content height unless
    // setContentSize() was given one.
    QWidget *documentWidget() const { return m_document; }
    void setDocumentWidget(QWidget *widget);

    virtual ContentKind contentKind() const { return m_kind; }
    void setContentKind(ContentKind kind) { m_kind = kind; }
    bool isTextView() const { return contentKind() == ContentKind::Text; }

    void setMouseDragScrolls(bool on) { m_mouseDragScrolls = on; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool on) { m_scrollsToTop = on; }

    // Lines scrolled per wheel notch, in points.
    static constexpr double wheelStep = 40;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void placeDocument();

private:
    void dragTo(double y);

    ScrollModel *m_model;
    QPointer<QWidget> m_document;
    ContentKind m_kind = ContentKind::Plain;
    bool m_mouseDragScrolls = false;
    bool m_scrollsToTop = true;
    bool m_dragging = false;
    double m_lastDragY = 0;
    QTimer m_wheelEnd;
};

} // namespace platform
