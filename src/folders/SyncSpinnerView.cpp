#include "folders/SyncSpinnerView.h"

#include "folders/FolderImages.h"
#include "shell/views/InterfaceImages.h"
#include "shell/views/ViewSettings.h"

#include <QPainter>

SyncSpinnerView::SyncSpinnerView(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setInterval(cycleMilliseconds / frameCount);
    connect(&m_timer, &QTimer::timeout, this, &SyncSpinnerView::advance);
    refreshFromDefaults();
    resize(sizeHint());
}

void SyncSpinnerView::startAnimating() {
    m_timer.start();
}

void SyncSpinnerView::stopAnimating() {
    m_timer.stop();
}

void SyncSpinnerView::setHighlighted(bool highlighted) {
    const bool wasAnimating = isAnimating();
    m_highlighted = highlighted;
    if (wasAnimating && !isAnimating())
        startAnimating();
    update();
}

void SyncSpinnerView::refreshFromDefaults() {
    const shell::ViewSettings &settings = shell::ViewSettings::shared();
    m_tint = settings.inkByPercent(0.15);
    m_frames.clear();
    for (int i = 0; i < frameCount; ++i) {
        const QImage frame = FolderImages::image(QStringLiteral("spinner%1.png").arg(i));
        m_frames.append(shell::InterfaceImages::colorize(frame, m_tint));
    }
    update();
}

QSize SyncSpinnerView::sizeHint() const {
    if (m_frames.isEmpty())
        return {};
    return (QSizeF(m_frames.first().size()) / m_frames.first().devicePixelRatio()).toSize();
}

void SyncSpinnerView::advance() {
    m_frame = (m_frame + 1) % frameCount;
    update();
}

void SyncSpinnerView::paintEvent(QPaintEvent *) {
    if (m_frames.isEmpty())
        return;
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_frames[m_frame]);
}
