#include "shell/views/ScrollerView.h"

#include "shell/views/Button.h"
#include "shell/views/ScrollerGeometry.h"
#include "shell/views/ViewAnimation.h"
#include "shell/views/ViewSettings.h"

#include "platform/ui/scroll/ScrollModel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace shell {

namespace {

ScrollerGeometry::Content contentOf(const platform::ScrollModel *model) {
    ScrollerGeometry::Content content;
    content.offsetY = model->contentOffset().y();
    content.insetTop = model->contentInset().top();
    content.insetBottom = model->contentInset().bottom();
    content.contentHeight = model->contentSize().height();
    content.viewHeight = model->viewportSize().height();
    return content;
}

} // namespace

ScrollerView::ScrollerView(ScrollerHost *host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_thumbImage(InterfaceImages::image(QStringLiteral("UIScrollerIndicatorBlack.png"))) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    m_fadeCheck.setSingleShot(true);
    m_fadeCheck.setInterval(100);
    connect(&m_fadeCheck, &QTimer::timeout, this, &ScrollerView::checkForShouldFade);
    refreshFromDefaults();
}

void ScrollerView::refreshFromDefaults() {
    const QColor tint = ViewSettings::shared().inkByPercent(0.5);
    if (tint != m_tint) {
        m_tint = tint;
        update();
    }
    updateTouchability();
}

void ScrollerView::updateTouchability() {
    // Touches the scroller does not take go to whatever lies below it.
    setAttribute(Qt::WA_TransparentForMouseEvents,
                 !(ViewSettings::shared().draggableScroller() && m_acceptsTouches));
}

void ScrollerView::setThumbAlpha(double alpha) {
    if (alpha != m_thumbAlpha) {
        m_thumbAlpha = alpha;
        update();
    }
}

void ScrollerView::fade(double to) {
    ViewAnimation::animate(this, "thumbAlpha", to, 200);
}

void ScrollerView::updateFromScrollView(platform::ScrollModel *model, bool fadeInPossible) {
    if (!model) {
        return;
    }
    refreshFromDefaults();
    const ScrollerGeometry::Content content = contentOf(model);
    m_acceptsTouches = content.visibleRatio() < 1;
    updateTouchability();
    const bool moving = m_tracking || m_host->performingScrollAnimation() || model->isTracking() ||
                        model->isDragging();
    if (!moving) {
        return;
    }
    m_fadeCheck.start();
    const bool fullScreenPad = ViewSettings::shared().deviceTraits(this).fullScreenPad();
    const auto thumb = ScrollerGeometry::thumbFrame(
        content, rect(), m_thumbImage.deviceIndependentSize(), widthFactor(fullScreenPad));
    if (!thumb) {
        fade(0);
        return;
    }
    const QRect frame = thumb->toRect();
    if (frame != m_thumbFrame) {
        m_thumbFrame = frame;
        update();
    }
    if (fadeInPossible) {
        fade(1);
    }
}

void ScrollerView::checkForShouldFade() {
    if (m_tracking) {
        m_fadeCheck.start();
        return;
    }
    fade(0);
}

void ScrollerView::updateScrollViewFromSelf(double y) {
    platform::ScrollModel *model = m_host->contentModel();
    if (!model) {
        return;
    }
    const auto offset = ScrollerGeometry::offsetForTouch(y, height(), contentOf(model));
    if (offset) {
        model->setContentOffset(QPointF(0, *offset));
    }
}

QWidget *ScrollerView::buttonBelow(const QPoint &position) const {
    QWidget *pane = parentWidget();
    if (!pane) {
        return nullptr;
    }
    const QPoint inPane = mapTo(pane, position);
    const auto buttons = pane->findChildren<Button *>();
    for (Button *button : buttons) {
        if (button->isVisible() && button->rect().contains(button->mapFrom(pane, inPane))) {
            return button;
        }
    }
    return nullptr;
}

void ScrollerView::mousePressEvent(QMouseEvent *event) {
    if (!ViewSettings::shared().draggableScroller() || !m_acceptsTouches ||
        event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (QWidget *button = buttonBelow(event->position().toPoint())) {
        m_forwardedTo = button;
        QMouseEvent forwarded(event->type(), button->mapFrom(this, event->position()),
                              event->globalPosition(), event->button(), event->buttons(),
                              event->modifiers());
        QApplication::sendEvent(button, &forwarded);
        return;
    }
    platform::ScrollModel *active = m_host->activeModel();
    if (active) {
        active->stopMotion();
    }
    m_tracking = true;
    m_canceledFirst = false;
    platform::ScrollModel *content = m_host->contentModel();
    if (content) {
        const auto offset =
            ScrollerGeometry::offsetForTouch(event->position().y(), height(), contentOf(content));
        if (offset) {
            // The content glides to the touched place.
            content->setContentOffset(QPointF(0, *offset), true);
        }
        updateFromScrollView(content, true);
    }
    event->accept();
}

void ScrollerView::mouseMoveEvent(QMouseEvent *event) {
    if (m_forwardedTo) {
        QMouseEvent forwarded(event->type(), m_forwardedTo->mapFrom(this, event->position()),
                              event->globalPosition(), event->button(), event->buttons(),
                              event->modifiers());
        QApplication::sendEvent(m_forwardedTo, &forwarded);
        return;
    }
    if (!m_tracking) {
        event->ignore();
        return;
    }
    if (!m_canceledFirst) {
        // The first movement cuts the glide short.
        if (platform::ScrollModel *content = m_host->contentModel()) {
            content->stopMotion();
        }
        m_canceledFirst = true;
    }
    updateScrollViewFromSelf(event->position().y());
    if (platform::ScrollModel *content = m_host->contentModel()) {
        updateFromScrollView(content, true);
    }
    event->accept();
}

void ScrollerView::mouseReleaseEvent(QMouseEvent *event) {
    if (m_forwardedTo) {
        QPointer<QWidget> target = m_forwardedTo;
        m_forwardedTo = nullptr;
        QMouseEvent forwarded(event->type(), target->mapFrom(this, event->position()),
                              event->globalPosition(), event->button(), event->buttons(),
                              event->modifiers());
        QApplication::sendEvent(target, &forwarded);
        return;
    }
    m_tracking = false;
    event->accept();
}

void ScrollerView::paintEvent(QPaintEvent *) {
    if (m_thumbAlpha <= 0 || m_thumbFrame.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setOpacity(m_thumbAlpha);
    painter.setRenderHint(QPainter::Antialiasing);
    // The thumb image is a rounded bar; stretched with 2-point caps it stays one, in the tint.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_tint);
    const double radius = std::min(2.0 * m_thumbFrame.width() / 4, m_thumbFrame.height() / 2.0);
    painter.drawRoundedRect(QRectF(m_thumbFrame), radius, radius);
}

} // namespace shell
