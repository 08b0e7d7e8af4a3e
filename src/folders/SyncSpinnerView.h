#pragma once

#include "shell/views/ViewAdditions.h"

#include <QImage>
#include <QList>
#include <QTimer>
#include <QWidget>

// The small spinner a folder-list row shows while its path is being synced: nine frames in the
// ink colour at 0.15, one turn every 0.75 s.
class SyncSpinnerView : public QWidget, public shell::Refreshable {
    Q_OBJECT

public:
    explicit SyncSpinnerView(QWidget *parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer.isActive(); }
    // Highlighting keeps a running animation running.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    int currentFrame() const { return m_frame; }
    QColor tintColor() const { return m_tint; }

    void refreshFromDefaults() override;
    QSize sizeHint() const override;

    static constexpr int frameCount = 9;
    static constexpr int cycleMilliseconds = 750;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void advance();

    QList<QImage> m_frames;
    QColor m_tint;
    QTimer m_timer;
    int m_frame = 0;
    bool m_highlighted = false;
};
