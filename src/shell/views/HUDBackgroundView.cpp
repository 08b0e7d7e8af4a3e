#include "shell/views/HUDBackgroundView.h"

#include "shell/views/ApplicationView.h"
#include "shell/views/HUDBorderView.h"
#include "shell/views/ViewAnimation.h"
#include "shell/views/ViewNotifications.h"
#include "shell/views/ViewSettings.h"

#include "platform/NotificationCenter.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace shell {

namespace {
constexpr int fadeMs = 100;
}

HUDBackgroundView::HUDBackgroundView(QWidget *parent)
    : QWidget(parent)
    , m_border(new HUDBorderView(this))
    , m_opacity(new QGraphicsOpacityEffect(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_opacity->setOpacity(1);
    setGraphicsEffect(m_opacity);
    QWidget::hide();
}

HUDBackgroundView::~HUDBackgroundView() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void HUDBackgroundView::installHudView() {
    if (QWidget *content = hudView()) {
        content->setParent(this);
        content->raise();
    }
}

void HUDBackgroundView::setAlpha(double alpha) {
    m_alpha = alpha;
    m_opacity->setOpacity(alpha);
}

void HUDBackgroundView::show(ApplicationView *root) {
    ViewAdditions::refreshSelfAndSubviewsFromDefaults(this);
    ++m_showing;
    ++m_generation;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (root)
        m_focusReturn.remember(root, this);
    setAlpha(0);
    if (root) {
        root->setHUDBackgroundView(this);
    }
    layoutNow();
    ViewAnimation::animate(this, "alpha", 1.0, fadeMs);
    if (QWidget *content = hudView()) {
        content->setEnabled(true);
        content->setFocus();
    }
}

void HUDBackgroundView::close() {
    if (m_showing == 0) {
        return;
    }
    --m_showing;
    // From the first moment of the fade the popup takes no press and no key: they reach the
    // window below, and the focus goes back where it was before the popup showed.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_focusReturn.giveBack(this);
    if (QWidget *content = hudView()) {
        content->setEnabled(false);
    }
    m_offset = QPointF();
    const quint64 generation = m_generation;
    ViewAnimation::animate(this, "alpha", 0.0, fadeMs, [this, generation] {
        // A show since this close began owns the popup now: leave its content alone.
        if (generation == m_generation) {
            // Out of sight is out of reach too: no click and no screen reader finds it.
            QWidget::hide();
            didClose();
        }
    });
}

void HUDBackgroundView::closeIfShowing() {
    if (m_showing != 0) {
        close();
    }
}

void HUDBackgroundView::layoutNow() {
    ApplicationView *root = qobject_cast<ApplicationView *>(parentWidget());
    if (!m_anchorView) {
        m_anchorView = root;
    }
    if (!m_anchorView || !hudView()) {
        return;
    }
    PopupLayout::Input in;
    in.bounds = rect();
    // Only an anchor in the popup's own window can be pointed at (a popup not yet shown has
    // none).
    if (!root || m_anchorView->window() != window()) {
        return;
    }
    QRectF anchor(mapFrom(window(), m_anchorView->mapTo(window(), QPoint(0, 0))),
                  m_anchorView->size());
    if (m_anchorView == root) {
        anchor.setHeight(anchor.height() - root->keyboardHeight());
    }
    in.anchor = anchor;
    in.contentSize = m_hudViewSize;
    in.offset = m_offset;
    in.position = m_position;
    in.statusBarShown = !ViewSettings::shared().statusBarHidden();
    in.borderInset = m_borderInset;
    const PopupLayout layout = PopupLayout::compute(in);
    QWidget *content = hudView();
    if (content->geometry() != layout.content.toRect()) {
        content->setGeometry(layout.content.toRect());
    }
    m_border->setGeometry(layout.border.toRect());
    m_border->lower();
    update();
}

void HUDBackgroundView::paintEvent(QPaintEvent *) {
    if (!m_border->isVisible() || m_border->geometry().isEmpty()) {
        return;
    }
    QPainter painter(this);
    HUDBorderView::paintShadow(&painter, m_border->geometry());
}

void HUDBackgroundView::mousePressEvent(QMouseEvent *event) {
    // The content takes its own presses; one that reaches the popup itself is outside. It only
    // closes the popup, but what it was pressed on takes the focus as a click gives it: a press
    // on the text leaves the keyboard in the text.
    close();
    event->accept();
    QWidget *top = window();
    QWidget *pressed = top ? top->childAt(mapTo(top, event->position().toPoint())) : nullptr;
    if (QWidget *target = pressed ? platform::FocusReturn::clickFocusTarget(pressed) : nullptr)
        target->setFocus(Qt::MouseFocusReason);
}

void HUDBackgroundView::keyPressEvent(QKeyEvent *event) {
    // Escape closes a popup, as it does every menu of the desktop.
    if (event->key() == Qt::Key_Escape && m_showing != 0) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool HUDBackgroundView::focusNextPrevChild(bool next) {
    // The keyboard stays in a popup while it shows, as in a menu of the desktop.
    if (m_showing != 0)
        return true;
    return QWidget::focusNextPrevChild(next);
}

bool HUDBackgroundView::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        observeKeyboard(parentWidget() != nullptr);
        break;
    case QEvent::Resize:
        layoutNow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void HUDBackgroundView::observeKeyboard(bool observe) {
    if (observe == m_observingKeyboard) {
        return;
    }
    m_observingKeyboard = observe;
    auto &center = platform::NotificationCenter::defaultCenter();
    if (!observe) {
        center.removeObserver(this);
        return;
    }
    center.addObserver(this, KeyboardWillShowNotification,
                       [this](const platform::Notification &) { layoutNow(); });
    center.addObserver(this, KeyboardWillHideNotification,
                       [this](const platform::Notification &) { layoutNow(); });
}

} // namespace shell
