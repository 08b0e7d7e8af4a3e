#include "folders/PathViewWrapper.h"

#include "folders/PathView.h"
#include "shell/views/Button.h"

#include <QEvent>

#include <cmath>

PathViewWrapper::PathViewWrapper(QWidget *parent)
    : QWidget(parent)
    , m_pathView(new PathView(this))
    , m_popupMenuButton(shell::Button::withTitle(QString(), nullptr, QMarginsF())) {
    // Whoever gives the title the keyboard (the title bar, for a new item to be named) gives
    // it to the field.
    setFocusProxy(m_pathView);
    m_popupMenuButton->setParent(this);
    m_popupMenuButton->setAccessibleName(tr("Popup Menu"));
    m_popupMenuButton->raise();
    m_popupMenuButton->show();
    layoutContents();
}

void PathViewWrapper::pathViewBecommingFirstResponder() {
    m_popupMenuButton->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_popupMenuButton->hide();
}

void PathViewWrapper::pathViewResigningFirstResponder() {
    m_popupMenuButton->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_popupMenuButton->show();
    m_popupMenuButton->raise();
}

QSize PathViewWrapper::sizeHint() const {
    return m_pathView->sizeHint();
}

bool PathViewWrapper::event(QEvent *event) {
    // The title field wants another width: the bar hosting this view lays it out again.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}

void PathViewWrapper::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutContents();
}

void PathViewWrapper::layoutContents() {
    const int fieldHeight = m_pathView->sizeHint().height();
    m_pathView->setGeometry(0, int(std::round((height() - fieldHeight) / 2.0)), width(),
                            fieldHeight);
    m_popupMenuButton->setGeometry(rect());
}
