#include "shell/ViewController.h"

#include "shell/BrowserViewController.h"

#include <QWidget>

namespace shell {

ViewController::ViewController(QObject *parent)
    : QObject(parent) {}

ViewController::~ViewController() {
    delete m_view.data();
}

QWidget *ViewController::view() {
    if (!m_view)
        loadView();
    if (!m_view)
        m_view = new QWidget();
    return m_view;
}

void ViewController::setView(QWidget *view) {
    if (m_view == view)
        return;
    QWidget *old = m_view;
    m_view = view;
    if (old && !old->parentWidget())
        old->deleteLater();
}

void ViewController::loadView() {
    m_view = new QWidget();
}

void ViewController::setTitle(const QString &title) {
    if (!m_title.isNull() && m_title == title)
        return;
    m_title = title;
    Q_EMIT titleChanged(title);
    if (BrowserViewController *pane = browserViewController())
        pane->setTitle(title);
}

QList<QWidget *> ViewController::toolbarItems() {
    return {};
}

BrowserViewController *ViewController::browserViewController() const {
    for (ViewController *controller = m_parent; controller; controller = controller->m_parent) {
        if (auto *pane = qobject_cast<BrowserViewController *>(controller))
            return pane;
    }
    return nullptr;
}

} // namespace shell
