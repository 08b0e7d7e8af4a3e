#include "platform/ui/ConcealedAccessible.h"

#include "platform/ui/Window.h"

#include <QApplication>
#include <QSet>

namespace platform {

namespace {

QSet<ConcealedAccessible *> &concealed() {
    static QSet<ConcealedAccessible *> all;
    return all;
}

QAccessibleInterface *concealingFactory(const QString &className, QObject *object) {
    Q_UNUSED(className);
    auto *widget = qobject_cast<QWidget *>(object);
    return ConcealedAccessible::conceals(widget) ? new ConcealedAccessible(widget) : nullptr;
}

void dropInterface(QAccessibleInterface *interface) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(interface));
}

// Whether a view set aside (in no window) is in reach again is asked when the top of its views
// is shown or moves into another parent: it may have gone into a window that is not locked.
class RevealWatch : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        Q_UNUSED(watched);
        if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
            ConcealedAccessible::reveal();
        return false;
    }
};

RevealWatch &revealWatch() {
    static RevealWatch *watch = new RevealWatch();
    return *watch;
}

void watchTopOf(QWidget *widget) {
    if (widget && !qobject_cast<Window *>(widget->window()))
        widget->window()->installEventFilter(&revealWatch());
}

} // namespace

ConcealedAccessible::ConcealedAccessible(QWidget *widget)
    : m_widget(widget) {
    concealed().insert(this);
    watchTopOf(widget);
}

ConcealedAccessible::~ConcealedAccessible() {
    concealed().remove(this);
}

bool ConcealedAccessible::conceals(const QWidget *widget) {
    if (!widget || !Window::anyLocked())
        return false;
    const QWidget *top = widget->window();
    if (const auto *window = qobject_cast<const Window *>(top))
        return widget != window && window->keepsOutOfReach(widget);
    // A menu or a dialog goes with the window it was opened over.
    if (const Window *owner = Window::windowOf(top->parentWidget()))
        return owner->isLocked();
    // A view in no window (a root's view set aside while another one shows) while a window that
    // the user sees is locked: nobody can tell whose it is.
    return !top->isVisible() && Window::anyShownLocked();
}

void ConcealedAccessible::takePrecedence() {
    // The factory installed last is asked first.
    QAccessible::removeFactory(concealingFactory);
    QAccessible::installFactory(concealingFactory);
}

void ConcealedAccessible::conceal() {
    takePrecedence();
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (!conceals(widget))
            continue;
        // Asking makes a concealed interface where there was none; one the view had is dropped,
        // and the next question makes a concealed one.
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(widget);
        if (interface && !dynamic_cast<ConcealedAccessible *>(interface))
            dropInterface(interface);
    }
}

void ConcealedAccessible::reveal() {
    const QList<ConcealedAccessible *> all = concealed().values();
    for (ConcealedAccessible *interface : all) {
        if (!concealed().contains(interface))
            continue;
        if (!conceals(interface->m_widget))
            dropInterface(interface);
        else
            watchTopOf(interface->m_widget);
    }
}

QAccessibleInterface *ConcealedAccessible::childAt(int x, int y) const {
    Q_UNUSED(x);
    Q_UNUSED(y);
    return nullptr;
}

QAccessibleInterface *ConcealedAccessible::child(int index) const {
    Q_UNUSED(index);
    return nullptr;
}

int ConcealedAccessible::indexOfChild(const QAccessibleInterface *child) const {
    Q_UNUSED(child);
    return -1;
}

QString ConcealedAccessible::text(QAccessible::Text type) const {
    Q_UNUSED(type);
    return {};
}

void ConcealedAccessible::setText(QAccessible::Text type, const QString &text) {
    Q_UNUSED(type);
    Q_UNUSED(text);
}

QAccessible::State ConcealedAccessible::state() const {
    QAccessible::State state;
    state.invisible = true;
    state.disabled = true;
    return state;
}

} // namespace platform
