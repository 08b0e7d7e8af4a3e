#pragma once

#include <QLabel>

class QTextLayout;

namespace platform {

// Plain text wrapped at word boundaries, and inside a word where one is wider than the line (a
// long file name without spaces), so that every character shows in the width given: its height
// for a width is exactly what its lines take there. A plain label leaves such a word running
// past its edge, where the panel around it cuts it.
class WrappingLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(const QString &text, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // As wide as the text on one line, as high as that line.
    QSize sizeHint() const override;
    // One line, a few characters wide.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out in lines of textWidth; the height they take.
    qreal layOut(QTextLayout *layout, qreal textWidth) const;
    int verticalMargins() const;
};

} // namespace platform
