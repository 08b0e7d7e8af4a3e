#include "platform/ui/Animation.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

bool g_switchedOn = true;

bool environmentAllowsAnimations() {
    static const bool allowed = qgetenv("KELVORA_ANIMATIONS") != "0";
    return allowed;
}

QEasingCurve easingFor(Animation::Curve curve) {
    switch (curve) {
    case Animation::Curve::EaseIn:
        return QEasingCurve(QEasingCurve::InQuad);
    case Animation::Curve::EaseOut:
        return QEasingCurve(QEasingCurve::OutQuad);
    case Animation::Curve::Linear:
        return QEasingCurve(QEasingCurve::Linear);
    case Animation::Curve::EaseInOut:
        break;
    }
    return QEasingCurve(QEasingCurve::InOutQuad);
}

QGraphicsOpacityEffect *opacityEffectOf(QWidget *view) {
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        effect->setOpacity(1.0);
        view->setGraphicsEffect(effect);
    }
    return effect;
}

} // namespace

bool Animation::animationsEnabled() {
    return g_switchedOn && environmentAllowsAnimations();
}

void Animation::setAnimationsEnabled(bool enabled) {
    g_switchedOn = enabled;
}

void Animation::performWithoutAnimation(const std::function<void()> &changes) {
    const bool was = g_switchedOn;
    g_switchedOn = false;
    changes();
    g_switchedOn = was;
}

double Animation::eased(Curve curve, double progress) {
    return easingFor(curve).valueForProgress(std::clamp(progress, 0.0, 1.0));
}

void Animation::animate(double duration, double delay, Curve curve, Step step,
                        Completion completion, QObject *context) {
    if (!animationsEnabled() || (duration <= 0 && delay <= 0)) {
        if (step)
            step(1.0);
        if (completion)
            completion(true);
        return;
    }
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    // Owned by the application, so one still running when it ends goes with it. Made at once, so
    // that one waiting out its delay is there to be seen as well.
    auto *animation = new QVariantAnimation(QCoreApplication::instance());
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(std::max(1, int(duration * 1000)));
    animation->setEasingCurve(easingFor(curve));
    QObject::connect(animation, &QVariantAnimation::valueChanged, [=](const QVariant &value) {
        if ((!hasContext || guard) && step)
            step(value.toDouble());
    });
    QObject::connect(animation, &QVariantAnimation::finished, [=]() {
        if (completion)
            completion(!hasContext || !guard.isNull());
    });
    auto start = [=]() {
        if (hasContext && !guard) {
            animation->deleteLater();
            if (completion)
                completion(false);
            return;
        }
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    };
    if (delay > 0)
        QTimer::singleShot(int(delay * 1000), animation, start);
    else
        start();
}

void Animation::fade(QWidget *view, double opacity, double duration, double delay, Curve curve,
                     Completion completion) {
    if (!view)
        return;
    QPointer<QWidget> target(view);
    const double from = opacityEffectOf(view)->opacity();
    auto apply = [target, from, opacity](double progress) {
        if (!target)
            return;
        const double value = from + (opacity - from) * progress;
        if (value >= 1.0) {
            target->setGraphicsEffect(nullptr);
            return;
        }
        opacityEffectOf(target)->setOpacity(value);
    };
    animate(duration, delay, curve, apply, std::move(completion), view);
}

void Animation::shake(QWidget *view, double duration) {
    if (!view)
        return;
    constexpr double Swings = 3;
    constexpr double Amplitude = 12;
    const QPointer<QWidget> target(view);
    const QPoint rest = view->pos();
    animate(
        duration, 0, Curve::Linear,
        [target, rest](double progress) {
            if (!target)
                return;
            const double swing =
                std::sin(progress * Swings * 2 * std::numbers::pi) * (1 - progress);
            target->move(rest + QPoint(int(std::lround(Amplitude * swing)), 0));
        },
        [target, rest](bool) {
            if (target)
                target->move(rest);
        },
        view);
}

} // namespace platform
