#include "shell/views/ViewAnimation.h"

#include "platform/ui/Animation.h"

#include <QPropertyAnimation>
#include <QTimer>

namespace shell::ViewAnimation {

namespace {

QByteArray slotName(const char *property) {
    return QByteArray("_kelvora_animation_") + property;
}

} // namespace

bool enabled() {
    return platform::Animation::animationsEnabled();
}

void animate(QObject *target, const char *property, const QVariant &value, int durationMs,
             std::function<void()> done) {
    const QByteArray slot = slotName(property);
    if (auto *running = qobject_cast<QPropertyAnimation *>(
            target->property(slot.constData()).value<QObject *>())) {
        running->disconnect();
        running->stop();
        running->deleteLater();
        target->setProperty(slot.constData(), QVariant());
    }
    if (!enabled() || durationMs <= 0) {
        target->setProperty(property, value);
        if (done) {
            QTimer::singleShot(0, target, std::move(done));
        }
        return;
    }
    auto *animation = new QPropertyAnimation(target, property, target);
    animation->setEndValue(value);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    target->setProperty(slot.constData(), QVariant::fromValue<QObject *>(animation));
    QObject::connect(animation, &QPropertyAnimation::finished, target,
                     [target, slot, animation, done = std::move(done)] {
                         target->setProperty(slot.constData(), QVariant());
                         animation->deleteLater();
                         if (done) {
                             done();
                         }
                     });
    animation->start();
}

void after(QObject *context, int durationMs, std::function<void()> done) {
    QTimer::singleShot(enabled() ? durationMs : 0, context, std::move(done));
}

} // namespace shell::ViewAnimation
