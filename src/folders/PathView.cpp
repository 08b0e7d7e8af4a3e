#include "folders/PathView.h"

#include "folders/FolderImages.h"
#include "folders/FolderServices.h"
#include "folders/PathViewController.h"
#include "shell/ApplicationViewController.h"
#include "shell/views/InterfaceImages.h"
#include "shell/views/ViewSettings.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

PathView::PathView(QWidget *parent)
    : QLineEdit(parent) {
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setContextMenuPolicy(Qt::NoContextMenu);
    // The title takes the keyboard only for a rename, never by tabbing or window activation.
    setFocusPolicy(Qt::ClickFocus);
    // A refused change is taken back by the controller.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_controller)
            m_controller->textChangeAllowed(text);
    });
    // The width the title wants follows its text.
    connect(this, &QLineEdit::textChanged, this, [this] { updateGeometry(); });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (m_controller)
            m_controller->textFieldShouldReturn();
    });
    refreshFromDefaults();
}

void PathView::refreshFromDefaults() {
    const shell::ViewSettings &settings = shell::ViewSettings::shared();
    setFont(settings.font());
    QPalette colours = palette();
    colours.setColor(QPalette::Text, settings.ink());
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Highlight, settings.inkByPercent(0.25));
    colours.setColor(QPalette::HighlightedText, settings.ink());
    setPalette(colours);
    m_arrow = shell::InterfaceImages::colorize(FolderImages::image(QStringLiteral("pulldown.png")),
                                               settings.inkByPercent(0.15));
    updateGeometry();
    update();
}

void PathView::selectAllWithNoMenuController(QObject *sender) {
    Q_UNUSED(sender);
    selectAll();
}

QString PathView::drawnTitle() const {
    const auto *root = FolderServices::rootController(this);
    return (root && root->allCapsHeadings()) ? text().toUpper() : text();
}

QString PathView::shownTitle() const {
    return QFontMetricsF(font()).elidedText(drawnTitle(), Qt::ElideRight,
                                            width() - IdleTitleMargin);
}

QRectF PathView::rightViewRectForBounds(const QRectF &bounds) const {
    const qreal arrowWidth = m_arrow.width() / m_arrow.devicePixelRatio();
    const qreal titleWidth = QFontMetricsF(font()).horizontalAdvance(text().toUpper());
    const qreal x = titleWidth + (bounds.width() - (arrowWidth + titleWidth)) * 0.5 + 10;
    return QRectF(std::round(x), bounds.top(), arrowWidth, bounds.height());
}

QSize PathView::sizeHint() const {
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(drawnTitle()) + IdleTitleMargin)),
                 int(std::ceil(metrics.height() + 4)));
}

void PathView::keyPressEvent(QKeyEvent *event) {
    if (m_editing && m_controller && event->key() == Qt::Key_Escape &&
        event->modifiers() == Qt::NoModifier) {
        m_controller->textFieldShouldCancel();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PathView::focusInEvent(QFocusEvent *event) {
    m_editing = true;
    if (m_controller)
        m_controller->textFieldDidBeginEditing(this);
    QLineEdit::focusInEvent(event);
    update();
}

void PathView::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    if (!m_editing)
        return;
    m_editing = false;
    deselect();
    if (m_controller)
        m_controller->textFieldDidEndEditing();
    update();
}

void PathView::paintEvent(QPaintEvent *event) {
    if (m_editing) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const QRectF arrow = rightViewRectForBounds(bounds);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    // Centre the title in the field, leaving the arrow after it.
    painter.drawText(QRectF(0, 0, bounds.width(), bounds.height()), Qt::AlignCenter, shownTitle());
    const QSizeF arrowSize = QSizeF(m_arrow.size()) / m_arrow.devicePixelRatio();
    painter.drawImage(QPointF(qMin(arrow.left(), bounds.width() - arrowSize.width()),
                              std::round((bounds.height() - arrowSize.height()) / 2)),
                      m_arrow);
}
