#include "platform/ui/Window.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WindowScene.h"

#include <QLabel>
#include <QResizeEvent>

namespace platform {

Window::Window(QWidget *parent)
    : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (Application *application = Application::shared())
        application->addWindow(this);
}

Window::~Window() {
    if (Application *application = Application::shared())
        application->removeWindow(this);
    // Views belong to their controllers, not to the window.
    if (m_root && m_root->isViewLoaded() && m_root->view()->parentWidget() == this)
        m_root->view()->setParent(nullptr);
    for (const QPointer<ViewController> &controller : m_presented) {
        if (controller && controller->isViewLoaded() && controller->view()->parentWidget() == this)
            controller->view()->setParent(nullptr);
    }
}

WindowScene *Window::windowScene() const {
    return m_scene.data();
}

void Window::setWindowScene(WindowScene *scene) {
    if (m_scene == scene)
        return;
    if (m_scene && m_scene->m_window == this)
        m_scene->m_window = nullptr;
    m_scene = scene;
    if (scene)
        scene->m_window = this;
}

Window *Window::windowOf(const QWidget *view) {
    for (const QWidget *widget = view; widget; widget = widget->parentWidget()) {
        if (auto *window = qobject_cast<const Window *>(widget))
            return const_cast<Window *>(window);
    }
    return nullptr;
}

void Window::setRootViewController(ViewController *controller) {
    if (m_root == controller)
        return;
    ViewController *old = m_root;
    if (old) {
        // What the old root presents (a lock screen, say) now sits over the new root.
        if (controller && old->m_presented && !controller->m_presented) {
            controller->m_presented = old->m_presented;
            controller->m_ownsPresented = old->m_ownsPresented;
            if (old->m_ownsPresented)
                old->m_presented->setParent(controller);
            old->m_presented->m_presenting = controller;
            old->m_presented = nullptr;
            old->m_ownsPresented = false;
        }
        if (old->isViewLoaded() && old->view()->parentWidget() == this) {
            old->view()->hide();
            old->view()->setParent(nullptr);
        }
    }
    m_root = controller;
    if (controller) {
        QWidget *view = controller->view();
        view->setParent(this);
        layOut(view);
        view->show();
    }
    restack();
}

void Window::transitionToRootViewController(ViewController *controller, double delay,
                                            double duration) {
    if (!controller)
        return;
    QWidget *snapshot = snapshotView();
    QWidget *incoming = controller->view();
    snapshot->setParent(incoming);
    snapshot->setGeometry(QRect(QPoint(0, 0), size()));
    snapshot->show();
    snapshot->raise();
    setRootViewController(controller);
    QPointer<QWidget> guard(snapshot);
    Animation::fade(snapshot, 0.0, duration, delay, Animation::Curve::EaseInOut,
                    [guard](bool) { delete guard.data(); });
}

void Window::makeKeyAndVisible() {
    if (Application *application = Application::shared())
        application->setKeyWindow(this);
    show();
    raise();
    activateWindow();
}

bool Window::fillsScreen() const {
    return width() >= FullScreenMinimumWidth;
}

bool Window::viewFillsScreen(const QWidget *view) {
    const Window *window = windowOf(view);
    return !window || window->fillsScreen();
}

QWidget *Window::snapshotView() {
    auto *snapshot = new QLabel();
    snapshot->setPixmap(grab());
    snapshot->setScaledContents(true);
    snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    snapshot->resize(size());
    return snapshot;
}

void Window::addOverlay(QWidget *view) {
    if (!view)
        return;
    view->setParent(this);
    m_overlays.append(view);
    view->show();
    restack();
}

QList<ViewController *> Window::presentedControllers() const {
    QList<ViewController *> result;
    for (const QPointer<ViewController> &controller : m_presented) {
        if (controller)
            result.append(controller);
    }
    return result;
}

void Window::attachPresented(ViewController *controller) {
    if (!controller || m_presented.contains(controller))
        return;
    m_presented.append(controller);
    QWidget *view = controller->view();
    view->setParent(this);
    layOut(view);
    view->show();
    restack();
}

void Window::detachPresented(ViewController *controller) {
    if (!m_presented.removeAll(controller))
        return;
    if (controller->isViewLoaded() && controller->view()->parentWidget() == this) {
        controller->view()->hide();
        controller->view()->setParent(nullptr);
    }
}

void Window::restack() {
    m_presented.removeAll(nullptr);
    m_overlays.removeAll(nullptr);
    if (m_root && m_root->isViewLoaded())
        m_root->view()->lower();
    for (const QPointer<ViewController> &controller : m_presented)
        controller->view()->raise();
    for (const QPointer<QWidget> &overlay : m_overlays)
        overlay->raise();
}

void Window::layOut(QWidget *view) {
    if (view)
        view->setGeometry(rect());
}

void Window::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_root && m_root->isViewLoaded())
        layOut(m_root->view());
    for (const QPointer<ViewController> &controller : m_presented) {
        if (controller)
            layOut(controller->view());
    }
    for (const QPointer<QWidget> &overlay : m_overlays)
        layOut(overlay);
}

} // namespace platform
