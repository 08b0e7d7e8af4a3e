#pragma once

#include "platform/ui/scroll/ScrollView.h"

namespace platform {
class GestureRecognizer;
}

namespace shell {

// A transparent scroll view over one side margin of a pane. It scrolls in step with the content
// (the pane keeps it so) and turns taps and horizontal swipes in the margin into signals: a
// one-finger tap is a single tap, a tap of two or more fingers a double tap, each with its
// height in content coordinates. Only a real tap counts: short, and without wandering.
class MarginScrollView : public platform::ScrollView {
    Q_OBJECT

public:
    explicit MarginScrollView(QWidget *parent = nullptr);

    platform::GestureRecognizer *gestures() const { return m_gestures; }

Q_SIGNALS:
    void singleTap(shell::MarginScrollView *margin, double y);
    void doubleTap(shell::MarginScrollView *margin, double y);
    void swipedLeft();
    void swipedRight();

private:
    platform::GestureRecognizer *m_gestures;
};

} // namespace shell
