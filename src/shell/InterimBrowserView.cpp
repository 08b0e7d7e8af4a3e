#include "shell/InterimBrowserView.h"

#include "shell/DocumentKind.h"
#include "shell/ItemViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace shell {

InterimBrowserView::InterimBrowserView(QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("titlebar"));
    m_barLayout = new QHBoxLayout(bar);
    m_title = new QLabel(bar);
    m_title->setAlignment(Qt::AlignCenter);
    m_barLayout->addWidget(m_title, 1);
    layout->addWidget(bar);
    auto *content = new QWidget(this);
    m_content = new QStackedLayout(content);
    layout->addWidget(content, 1);
}

void InterimBrowserView::setViewController(ItemViewController *item, bool editingPath,
                                           bool animated, bool isPush) {
    Q_UNUSED(animated);
    Q_UNUSED(isPush);
    ItemViewController *previous = m_item;
    if (previous && previous != item) {
        disconnect(previous, nullptr, this, nullptr);
        previous->viewWillDisappear(false);
        if (previous->isViewLoaded())
            m_content->removeWidget(previous->view());
    }
    m_item = item;
    if (!item) {
        showTitle();
        return;
    }
    connect(item, &ViewController::titleChanged, this, &InterimBrowserView::showTitle);
    item->viewWillAppear(false);
    QWidget *itemView = item->view();
    if (m_content->indexOf(itemView) < 0)
        m_content->addWidget(itemView);
    m_content->setCurrentWidget(itemView);
    showTitle();
    if (DocumentKind::isLocalDocument(this))
        item->saveOpenPathsState();
    if (editingPath)
        item->rename(nullptr);
    item->viewDidLoad();
}

QString InterimBrowserView::shownTitle() const {
    return m_title->text();
}

void InterimBrowserView::showTitle() {
    m_title->setText(m_item ? m_item->title() : QString());
}

void InterimBrowserView::setLeftButton(QWidget *button) {
    replaceButton(m_leftButton, button, 0);
}

void InterimBrowserView::setRightButton(QWidget *button) {
    replaceButton(m_rightButton, button, -1);
}

void InterimBrowserView::replaceButton(QPointer<QWidget> &slot, QWidget *button, int index) {
    if (slot == button)
        return;
    delete slot.data();
    slot = button;
    if (button)
        m_barLayout->insertWidget(index < 0 ? m_barLayout->count() : index, button);
}

} // namespace shell
