#include "shell/views/MarginScrollView.h"

#include "platform/ui/gestures/GestureRecognizer.h"

namespace shell {

MarginScrollView::MarginScrollView(QWidget *parent)
    : platform::ScrollView(parent)
    , m_gestures(new platform::GestureRecognizer(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseDragScrolls(true);
    setScrollsToTop(false);
    connect(m_gestures, &platform::GestureRecognizer::tapped, this,
            [this](const QPointF &position, int touches) {
                const double y = position.y() + model()->contentOffset().y();
                if (touches >= 2) {
                    Q_EMIT doubleTap(this, y);
                } else {
                    Q_EMIT singleTap(this, y);
                }
            });
    connect(m_gestures, &platform::GestureRecognizer::swipedLeft, this,
            &MarginScrollView::swipedLeft);
    connect(m_gestures, &platform::GestureRecognizer::swipedRight, this,
            &MarginScrollView::swipedRight);
}

} // namespace shell
