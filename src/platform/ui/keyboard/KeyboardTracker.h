#pragma once

#include <QObject>
#include <QRectF>

namespace platform {

// What the platform tells about the software keyboard as it comes and goes.
struct KeyboardEvent {
    QRectF beginFrame; // window coordinates (as QInputMethod gives them)
    QRectF endFrame;   // window coordinates; empty when the keyboard goes away
    int durationMs = 250;
};

// Follows the input method's on-screen keyboard (QInputMethod) and announces it before each
// show and hide. On a desktop without an on-screen keyboard nothing is ever announced and the
// covered height stays 0: a hardware keyboard is the normal case.
class KeyboardTracker : public QObject {
    Q_OBJECT

public:
    explicit KeyboardTracker(QObject *parent = nullptr);

    bool isVisible() const { return m_visible; }
    QRectF frame() const { return m_frame; }

    // The height of the part of area that frame covers; both in the same coordinate space.
    static double coveredHeight(const QRectF &area, const QRectF &frame);

Q_SIGNALS:
    void keyboardWillShow(const platform::KeyboardEvent &event);
    void keyboardWillHide(const platform::KeyboardEvent &event);

private:
    void update();

    bool m_visible = false;
    QRectF m_frame;
};

} // namespace platform
