#include "shell/views/Titlebar.h"

#include "shell/views/Button.h"
#include "shell/views/ViewSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>

namespace shell {

Titlebar::Titlebar(QWidget *parent)
    : Bar(parent) {
    setDrawTopDivider(false);
    setDrawBottomDivider(true);
}

void Titlebar::setPathViewWrapper(QWidget *view, bool becomeFirstResponder) {
    if (view && view == m_pathViewWrapper) {
        if (becomeFirstResponder) {
            view->setFocus();
        }
        return;
    }
    QPointer<QWidget> old = m_pathViewWrapper;
    if (view) {
        if (view->accessibleName().isEmpty()) {
            view->setAccessibleName(QCoreApplication::translate("Kelvora", "Title"));
        }
        if (old) {
            view->setGeometry(old->geometry());
        }
        view->setParent(this);
        view->show();
        if (becomeFirstResponder) {
            view->setFocus();
            if (auto *field =
                    qobject_cast<QLineEdit *>(view->focusProxy() ? view->focusProxy() : view)) {
                field->selectAll();
            }
        }
    }
    if (old) {
        old->hide();
        old->setParent(nullptr);
    }
    m_pathViewWrapper = view;
    layoutNow();
}

void Titlebar::layoutContent() {
    const QRectF bounds = rect();
    const QMarginsF pad = padding();
    const ViewSettings &settings = ViewSettings::shared();
    const bool newCloud = settings.isNewCloud(this);
    BarLayout::EdgeOptions options;
    if (newCloud) {
        options.leftExtraWidth = 100;
        options.leftX = settings.deviceTraits(this).isPhone() ? -20 : 0;
    }
    const auto placed =
        BarLayout::placeEdgeButtons(bounds, pad, m_left.spec(), m_right.spec(), options);
    applyEdgeButtons(placed, m_left, m_right);
    if (m_pathViewWrapper) {
        const auto leftWidth = m_left.button ? std::optional(m_left.original.width) : std::nullopt;
        const auto rightWidth =
            m_right.button ? std::optional(m_right.original.width) : std::nullopt;
        const QRectF centred = BarLayout::titleFrame(bounds, pad, leftWidth, rightWidth, newCloud);
        m_pathViewWrapper->setGeometry(
            BarLayout::titleFrameForWidth(centred, BarLayout::titleRoom(bounds, pad, placed),
                                          m_pathViewWrapper->sizeHint().width())
                .toRect());
    }
}

bool Titlebar::event(QEvent *event) {
    // The title asks for a new layout when the width it wants changes (its text, its font).
    if (event->type() == QEvent::LayoutRequest)
        layoutNow();
    return Bar::event(event);
}

} // namespace shell
