#pragma once

#include <QColor>
#include <QWidget>

// A rounded patch of one colour with a thin frame; no colour shows an empty frame.
class ColorSwatchView : public QWidget {
    Q_OBJECT

public:
    explicit ColorSwatchView(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
