#include "platform/ui/accessory/InputAccessoryDock.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/text/TextView.h"

#include <QEvent>
#include <QTextEdit>

namespace platform {

InputAccessoryDock::InputAccessoryDock(TextView *textView)
    : QObject(textView)
    , m_textView(textView)
    , m_host(new QWidget(textView)) {
    m_host->setObjectName(QStringLiteral("InputAccessoryHost"));
    m_host->hide();
    textView->installEventFilter(this);
    if (QTextEdit *edit = textView->textEdit())
        edit->installEventFilter(this);
}

InputAccessoryDock::~InputAccessoryDock() {
    delete m_view.data();
}

void InputAccessoryDock::setAccessoryView(QWidget *view) {
    if (view == m_view)
        return;
    if (m_view) {
        m_view->removeEventFilter(this);
        delete m_view.data();
    }
    m_view = view;
    if (view) {
        view->setParent(m_host);
        view->installEventFilter(this);
        view->show();
    }
    update();
}

bool InputAccessoryDock::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Resize:
    case QEvent::Show:
        if (watched == m_textView || watched == m_textView->textEdit() ||
            (event->type() == QEvent::Resize && watched == m_view))
            update();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void InputAccessoryDock::update() {
    if (!m_host)
        return;
    const bool shown = m_view && m_textView->isFirstResponder();
    if (!shown) {
        m_host->hide();
        tell(QRect());
        return;
    }
    const int height = m_view->height();
    m_host->setGeometry(0, m_textView->height() - height, m_textView->width(), height);
    if (m_view->width() != m_textView->width() || m_view->pos() != QPoint(0, 0))
        m_view->setGeometry(0, 0, m_textView->width(), height);
    m_host->raise();
    m_host->show();
    tell(m_host->geometry());
}

void InputAccessoryDock::tell(const QRect &frame) {
    if (frame == m_toldFrame)
        return;
    m_toldFrame = frame;
    NotificationCenter::defaultCenter().post(InputAccessoryFrameDidChangeNotification, m_host);
}

} // namespace platform
