#pragma once

#include "platform/ui/gestures/GestureClassifier.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <QWidget>

namespace platform {

// Watches one widget's mouse and touch input and reports taps (with the number of fingers that
// took part) and one-finger horizontal swipes. It only observes: the events go on to the widget.
class GestureRecognizer : public QObject {
    Q_OBJECT

public:
    explicit GestureRecognizer(QWidget *widget, QObject *parent = nullptr);

    QWidget *widget() const { return m_widget; }
    void setLimits(const GestureClassifier::Limits &limits) { m_limits = limits; }

Q_SIGNALS:
    // position in the widget's coordinates
    void tapped(const QPointF &position, int touchCount);
    void swipedLeft();
    void swipedRight();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void begin(const QPointF &position, int touchCount);
    void move(const QPointF &position, int touchCount);
    void end(const QPointF &position);

    QPointer<QWidget> m_widget;
    GestureClassifier::Limits m_limits;
    bool m_active = false;
    QPointF m_start;
    QPointF m_last;
    double m_maxTravel = 0;
    int m_touchCount = 0;
    QElapsedTimer m_clock;
};

} // namespace platform
