#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace platform {

// A snapshot transition over one widget: take a picture before the widget changes, change it,
// then commit, and an overlay slides the old picture out and the new one in (push: the new
// content comes from the right; pop: from the left), fades between them, or moves the new one
// in from the top / reveals the old one towards the bottom. The overlay sits on top of the
// widget, inside the widget's parent, and goes away when the transition ends.
//
// Each transition carries a key; a widget carries at most one transition per key, and a new
// one replaces a running one with the same key.
class SlideTransition : public QWidget {
    Q_OBJECT

public:
    enum class Kind { PushFromRight, PushFromLeft, Fade, MoveInFromTop, RevealFromBottom };

    // Takes the "before" picture. Returns nullptr when animations are off (platform::Animation)
    // or the widget has no parent to host the overlay.
    static SlideTransition *prepare(QWidget *target, const QString &key);
    // Takes the "after" picture and starts the animation.
    void commit(Kind kind, int durationMs);

    // The transition running on target under key, or nullptr.
    static SlideTransition *running(const QWidget *target, const QString &key);

    Kind kind() const { return m_kind; }
    int durationMs() const { return m_duration; }
    QString key() const { return m_key; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SlideTransition(QWidget *target, const QString &key);
    void follow();

    QPointer<QWidget> m_target;
    QString m_key;
    QPixmap m_before;
    QPixmap m_after;
    Kind m_kind = Kind::Fade;
    int m_duration = 0;
    double m_progress = 0;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace platform
