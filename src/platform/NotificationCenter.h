#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace platform {

struct Notification {
    QString name;
    QObject *sender = nullptr;
    QVariantMap userInfo;
};

// Broadcasts named notifications to observers, synchronously and in the order of posting.
// An observation ends when its observer is destroyed, when it is removed, or when the sender it
// was bound to is destroyed.
class NotificationCenter : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    // Calls handler for every notification named name (any name when empty) posted by sender
    // (any sender when null), for as long as observer lives.
    void addObserver(QObject *observer, const QString &name, QObject *sender, Handler handler);
    void addObserver(QObject *observer, const QString &name, Handler handler) {
        addObserver(observer, name, nullptr, std::move(handler));
    }

    // Removes the observer's observations matching name and sender (empty and null match any).
    void removeObserver(QObject *observer, const QString &name = {}, QObject *sender = nullptr);

    void post(const QString &name, QObject *sender = nullptr, const QVariantMap &userInfo = {});

    int observationCount() const { return m_observations.size(); }

private:
    struct Observation {
        quint64 id = 0;
        QPointer<QObject> observer;
        QString name;
        QPointer<QObject> sender;
        bool boundToSender = false;
        Handler handler;
    };

    bool isAlive(quint64 id) const;
    void forgetObserver(QObject *observer);
    void dropDeadObservations();

    QList<Observation> m_observations;
    quint64 m_nextId = 1;
};

} // namespace platform
