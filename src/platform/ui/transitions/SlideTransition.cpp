#include "platform/ui/transitions/SlideTransition.h"

#include "platform/ui/Animation.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace platform {

namespace {

QString propertyName(const QString &key) {
    return QStringLiteral("_kelvora_transition_") + key;
}

} // namespace

SlideTransition *SlideTransition::running(const QWidget *target, const QString &key) {
    if (!target) {
        return nullptr;
    }
    return qobject_cast<SlideTransition *>(
        target->property(propertyName(key).toUtf8().constData()).value<QObject *>());
}

SlideTransition *SlideTransition::prepare(QWidget *target, const QString &key) {
    if (!Animation::animationsEnabled() || !target || !target->parentWidget()) {
        return nullptr;
    }
    delete running(target, key);
    auto *transition = new SlideTransition(target, key);
    transition->m_before = target->grab();
    return transition;
}

SlideTransition::SlideTransition(QWidget *target, const QString &key)
    : QWidget(target->parentWidget())
    , m_target(target)
    , m_key(key) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    target->setProperty(propertyName(key).toUtf8().constData(),
                        QVariant::fromValue<QObject *>(this));
}

void SlideTransition::commit(Kind kind, int durationMs) {
    if (!m_target) {
        deleteLater();
        return;
    }
    m_kind = kind;
    m_duration = durationMs;
    m_after = m_target->grab();
    follow();
    show();
    raise();
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        follow();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_target) {
            m_target->setProperty(propertyName(m_key).toUtf8().constData(), QVariant());
        }
        deleteLater();
    });
    m_animation->start();
}

void SlideTransition::follow() {
    if (m_target) {
        setGeometry(m_target->geometry());
    }
}

void SlideTransition::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const double w = width();
    const double h = height();
    const double p = m_progress;
    painter.setClipRect(rect());
    switch (m_kind) {
    case Kind::PushFromRight:
        painter.drawPixmap(QPointF(-w * p, 0), m_before);
        painter.drawPixmap(QPointF(w * (1 - p), 0), m_after);
        break;
    case Kind::PushFromLeft:
        painter.drawPixmap(QPointF(w * p, 0), m_before);
        painter.drawPixmap(QPointF(-w * (1 - p), 0), m_after);
        break;
    case Kind::Fade:
        painter.setOpacity(1 - p);
        painter.drawPixmap(QPointF(0, 0), m_before);
        painter.setOpacity(p);
        painter.drawPixmap(QPointF(0, 0), m_after);
        break;
    case Kind::MoveInFromTop:
        painter.drawPixmap(QPointF(0, 0), m_before);
        painter.drawPixmap(QPointF(0, -h * (1 - p)), m_after);
        break;
    case Kind::RevealFromBottom:
        painter.drawPixmap(QPointF(0, 0), m_after);
        painter.drawPixmap(QPointF(0, h * p), m_before);
        break;
    }
}

} // namespace platform
