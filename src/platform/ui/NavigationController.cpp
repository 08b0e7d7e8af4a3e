#include "platform/ui/NavigationController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform {

NavigationController::NavigationController(ViewController *rootViewController, QObject *parent)
    : ViewController(parent) {
    if (rootViewController)
        pushViewController(rootViewController, false);
}

void NavigationController::loadView() {
    auto *view = new QWidget();
    view->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QWidget(view);
    auto *barLayout = new QHBoxLayout(bar);
    m_backButton = new QToolButton(bar);
    m_backButton->setText(tr("Back"));
    m_backButton->setAutoRaise(true);
    connect(m_backButton, &QToolButton::clicked, this, [this]() {
        if (ViewController *popped = popViewController(true))
            popped->deleteLater();
    });
    m_titleLabel = new QLabel(bar);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    barLayout->addWidget(m_backButton);
    barLayout->addWidget(m_titleLabel, 1);
    layout->addWidget(bar);
    m_pages = new QStackedWidget(view);
    layout->addWidget(m_pages, 1);
    setView(view);
    showTop(false);
}

void NavigationController::pushViewController(ViewController *controller, bool animated) {
    if (!controller || m_stack.contains(controller))
        return;
    if (ViewController *top = topViewController())
        top->viewWillDisappear(animated);
    controller->setParent(this);
    m_stack.append(controller);
    connect(controller, &ViewController::titleChanged, this, [this]() { showTop(false); });
    controller->viewWillAppear(animated);
    showTop(animated);
    controller->viewDidAppear(animated);
}

ViewController *NavigationController::popViewController(bool animated) {
    m_stack.removeAll(nullptr);
    if (m_stack.size() < 2)
        return nullptr;
    ViewController *top = m_stack.takeLast();
    top->viewWillDisappear(animated);
    disconnect(top, nullptr, this, nullptr);
    if (m_pages && top->isViewLoaded())
        m_pages->removeWidget(top->view());
    top->setParent(nullptr);
    if (ViewController *next = topViewController())
        next->viewWillAppear(animated);
    showTop(animated);
    top->viewDidDisappear(animated);
    return top;
}

QList<ViewController *> NavigationController::viewControllers() const {
    QList<ViewController *> result;
    for (const QPointer<ViewController> &controller : m_stack) {
        if (controller)
            result.append(controller);
    }
    return result;
}

ViewController *NavigationController::topViewController() const {
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

void NavigationController::showTop(bool animated) {
    Q_UNUSED(animated);
    if (!m_pages)
        return;
    ViewController *top = topViewController();
    m_backButton->setVisible(viewControllers().size() > 1);
    m_titleLabel->setText(top ? top->title() : QString());
    if (!top)
        return;
    QWidget *page = top->view();
    if (m_pages->indexOf(page) < 0)
        m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
}

} // namespace platform
