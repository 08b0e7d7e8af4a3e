#pragma once

#include "shell/views/InterfaceImages.h"
#include "shell/views/ViewAdditions.h"

#include <QWidget>

namespace shell {

// The glow centred on a pressed button's image. One lives in each window, made at the first
// press there, and is shared by every button of that window.
class PressIndicatorView : public QWidget, public Refreshable {
    Q_OBJECT
    Q_PROPERTY(double alpha READ alpha WRITE setAlpha)

public:
    static constexpr int tag = 35;

    explicit PressIndicatorView(QWidget *parent = nullptr);

    // The indicator of the widget's window, or nullptr when none was made there yet.
    static PressIndicatorView *find(const QWidget *inWindowOf);
    // Centres the window's indicator (made when missing) on the button's image area and fades
    // it in; a button outside any window shows nothing.
    static void showOn(const QWidget *button);
    static void hideOn(const QWidget *button);

    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    QColor tintColor() const { return m_lastTint; }

    void refreshFromDefaults() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TintedImage m_image;
    QColor m_lastTint;
    double m_alpha = 0;
};

} // namespace shell
