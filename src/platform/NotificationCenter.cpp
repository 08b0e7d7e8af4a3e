#include "platform/NotificationCenter.h"

#include <algorithm>

namespace platform {

NotificationCenter &NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(QObject *observer, const QString &name, QObject *sender,
                                     Handler handler) {
    Q_ASSERT(observer);
    Q_ASSERT(handler);
    const bool firstForObserver =
        std::none_of(m_observations.cbegin(), m_observations.cend(),
                     [observer](const Observation &each) { return each.observer == observer; });
    m_observations.append(
        Observation{m_nextId++, observer, name, sender, sender != nullptr, std::move(handler)});
    if (firstForObserver) {
        connect(observer, &QObject::destroyed, this,
                [this](QObject *dead) { forgetObserver(dead); });
    }
}

void NotificationCenter::removeObserver(QObject *observer, const QString &name, QObject *sender) {
    m_observations.removeIf([&](const Observation &each) {
        return each.observer == observer && (name.isEmpty() || each.name == name) &&
               (!sender || each.sender == sender);
    });
}

void NotificationCenter::forgetObserver(QObject *observer) {
    m_observations.removeIf([observer](const Observation &each) {
        return each.observer == observer || each.observer.isNull();
    });
}

void NotificationCenter::dropDeadObservations() {
    m_observations.removeIf([](const Observation &each) {
        return each.observer.isNull() || (each.boundToSender && each.sender.isNull());
    });
}

bool NotificationCenter::isAlive(quint64 id) const {
    return std::any_of(m_observations.cbegin(), m_observations.cend(),
                       [id](const Observation &each) { return each.id == id; });
}

void NotificationCenter::post(const QString &name, QObject *sender, const QVariantMap &userInfo) {
    dropDeadObservations();
    // Observers may add or remove observations while being told; work from a snapshot and skip
    // any observation that has been removed in the meantime.
    const QList<Observation> snapshot = m_observations;
    const Notification notification{name, sender, userInfo};
    for (const Observation &each : snapshot) {
        const bool nameMatches = each.name.isEmpty() || each.name == name;
        const bool senderMatches = !each.boundToSender || each.sender == sender;
        if (nameMatches && senderMatches && !each.observer.isNull() && isAlive(each.id)) {
            each.handler(notification);
        }
    }
}

} // namespace platform
