#include "shell/InterimApplicationView.h"

#include "platform/Device.h"
#include "platform/ui/Window.h"

#include <QResizeEvent>

namespace shell {

namespace {
// Share of the width the folder pane takes beside the editor.
constexpr double PrimaryShare = 0.35;
} // namespace

InterimApplicationView::InterimApplicationView(QWidget *parent)
    : QWidget(parent) {
    setAutoFillBackground(true);
}

void InterimApplicationView::setPrimaryView(QWidget *view) {
    m_primary = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    layOutPanes();
}

void InterimApplicationView::setSecondaryView(QWidget *view) {
    m_secondary = view;
    if (view)
        view->setParent(this);
    layOutPanes();
}

bool InterimApplicationView::showsSplit() const {
    return m_secondary && platform::Device::isPad() && platform::Window::viewFillsScreen(this);
}

void InterimApplicationView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layOutPanes();
}

void InterimApplicationView::layOutPanes() {
    const QRect bounds = rect();
    if (!showsSplit()) {
        if (m_primary)
            m_primary->setGeometry(bounds);
        if (m_secondary)
            m_secondary->hide();
        return;
    }
    const int primaryWidth = int(bounds.width() * PrimaryShare);
    if (m_primary)
        m_primary->setGeometry(0, 0, primaryWidth, bounds.height());
    m_secondary->setGeometry(primaryWidth + 1, 0, bounds.width() - primaryWidth - 1,
                             bounds.height());
    m_secondary->show();
}

} // namespace shell
