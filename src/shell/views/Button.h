#pragma once

#include "shell/views/InterfaceImages.h"
#include "shell/views/ViewAdditions.h"

#include <QAbstractButton>
#include <QMarginsF>

#include <functional>

namespace shell {

// A button of the panes and the root view: draws its image as a shape in the current ink colour
// (tinted once per colour, never while painting) or its title in the ink colour, fades with
// its alpha, and shows the window's press indicator while it is held. It takes the keyboard
// focus by Tab only (a click leaves the focus where it is, in the text say), shows a ring while
// it has it, and acts on Space, Return and Enter.
class Button : public QAbstractButton, public Refreshable {
    Q_OBJECT
    Q_PROPERTY(double alpha READ alpha WRITE setAlpha)

public:
    explicit Button(QWidget *parent = nullptr);

    // An image button, (image width + left + right inset) by (image height + top + bottom inset)
    // at the origin; action runs when the button is clicked.
    static Button *withImage(const QImage &image, const QString &accessibilityLabel,
                             const QString &accessibilityHint, std::function<void()> action,
                             const QMarginsF &imageInsets);
    // A title button; its size is the insets alone until its owner gives it a frame.
    static Button *withTitle(const QString &title, std::function<void()> action,
                             const QMarginsF &titleInsets);

    QImage image() const { return m_image.source(); }
    void setImage(const QImage &image);
    QMarginsF imageInsets() const { return m_imageInsets; }
    void setImageInsets(const QMarginsF &insets);
    QMarginsF titleInsets() const { return m_titleInsets; }
    void setTitleInsets(const QMarginsF &insets);

    double brightness() const { return m_brightness; }
    void setBrightness(double brightness);
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);

    // The colour the image and title are drawn in now.
    QColor tintColor() const { return m_tint; }
    // How many tinted copies of the image were made so far.
    int tintsMade() const { return m_image.tintsMade(); }

    void refreshFromDefaults() override;

    void pressGrow();
    void pressShrink();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void paintFocusRing(QPainter &painter) const;

    TintedImage m_image;
    QMarginsF m_imageInsets;
    QMarginsF m_titleInsets;
    double m_brightness = 0;
    double m_alpha = 1;
    QColor m_tint;
    bool m_indicatorShown = false;
};

} // namespace shell
