#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

class QTcpSocket;

namespace platform {

// Whether one host answers on one TCP port. A probe (a TCP connection that is closed again at
// once) runs when the watch starts, then on a timer: every reachableInterval while the host
// answers, and after growing pauses (firstRetryInterval, doubling up to reachableInterval) while
// it does not. A change of the machine's network, where the system reports one, probes at once.
class Reachability : public QObject {
    Q_OBJECT

public:
    enum class Status { Unknown, Reachable, NotReachable };

    Reachability(const QString &host, quint16 port, QObject *parent = nullptr);
    // The host of a base URL, with its port, else 443 for https and 80 for http.
    explicit Reachability(const QUrl &baseUrl, QObject *parent = nullptr);
    ~Reachability() override;

    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

    void start();
    void stop();
    bool isRunning() const { return m_running; }

    // Unknown until the first probe has ended.
    Status status() const { return m_status; }
    bool isReachable() const { return m_status == Status::Reachable; }

    void setIntervals(int reachableMilliseconds, int firstRetryMilliseconds,
                      int connectTimeoutMilliseconds);

    // Probes now (a probe already under way is left to finish).
    void probeNow();

Q_SIGNALS:
    // The status changed from what it was (Unknown counts as a status of its own).
    void reachabilityChanged(bool reachable);

private:
    void probeEnded(bool reachable);
    void scheduleNextProbe();
    void watchNetworkChanges();
    void networkChanged();

    QString m_host;
    quint16 m_port = 0;
    Status m_status = Status::Unknown;
    bool m_running = false;
    int m_reachableInterval = 60000;
    int m_firstRetryInterval = 2000;
    int m_connectTimeout = 5000;
    int m_nextRetryInterval = 2000;
    QTcpSocket *m_socket = nullptr;
    QTimer m_probeTimer;
    QTimer m_timeoutTimer;
};

} // namespace platform
