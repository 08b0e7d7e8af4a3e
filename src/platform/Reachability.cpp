#include "platform/Reachability.h"

#include <QNetworkInformation>
#include <QTcpSocket>

namespace platform {

namespace {

quint16 portOfUrl(const QUrl &url) {
    const int defaultPort =
        url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ? 80 : 443;
    return quint16(url.port(defaultPort));
}

// The network-change reports of the system, loaded once per process where a backend exists.
QNetworkInformation *networkInformation() {
    static QNetworkInformation *information = [] {
        if (!QNetworkInformation::loadBackendByFeatures(
                QNetworkInformation::Feature::Reachability)) {
            return static_cast<QNetworkInformation *>(nullptr);
        }
        return QNetworkInformation::instance();
    }();
    return information;
}

} // namespace

Reachability::Reachability(const QString &host, quint16 port, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_port(port) {
    m_probeTimer.setSingleShot(true);
    m_timeoutTimer.setSingleShot(true);
    connect(&m_probeTimer, &QTimer::timeout, this, &Reachability::probeNow);
    connect(&m_timeoutTimer, &QTimer::timeout, this, [this] { probeEnded(false); });
}

Reachability::Reachability(const QUrl &baseUrl, QObject *parent)
    : Reachability(baseUrl.host(), portOfUrl(baseUrl), parent) {}

Reachability::~Reachability() {
    stop();
}

void Reachability::setIntervals(int reachableMilliseconds, int firstRetryMilliseconds,
                                int connectTimeoutMilliseconds) {
    m_reachableInterval = qMax(1, reachableMilliseconds);
    m_firstRetryInterval = qBound(1, firstRetryMilliseconds, m_reachableInterval);
    m_connectTimeout = qMax(1, connectTimeoutMilliseconds);
    m_nextRetryInterval = m_firstRetryInterval;
}

void Reachability::start() {
    if (m_running) {
        return;
    }
    m_running = true;
    m_nextRetryInterval = m_firstRetryInterval;
    watchNetworkChanges();
    probeNow();
}

void Reachability::stop() {
    m_running = false;
    m_probeTimer.stop();
    m_timeoutTimer.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
}

void Reachability::watchNetworkChanges() {
    if (QNetworkInformation *information = networkInformation()) {
        connect(information, &QNetworkInformation::reachabilityChanged, this,
                &Reachability::networkChanged, Qt::UniqueConnection);
    }
}

void Reachability::networkChanged() {
    if (m_running) {
        m_nextRetryInterval = m_firstRetryInterval;
        probeNow();
    }
}

void Reachability::probeNow() {
    if (!m_running || m_socket) {
        return;
    }
    m_probeTimer.stop();
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, [this] { probeEnded(true); });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { probeEnded(false); });
    m_timeoutTimer.start(m_connectTimeout);
    m_socket->connectToHost(m_host, m_port);
}

void Reachability::probeEnded(bool reachable) {
    m_timeoutTimer.stop();
    if (m_socket) {
        QTcpSocket *socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    const Status status = reachable ? Status::Reachable : Status::NotReachable;
    const bool changed = status != m_status;
    m_status = status;
    scheduleNextProbe();
    if (changed) {
        Q_EMIT reachabilityChanged(reachable);
    }
}

void Reachability::scheduleNextProbe() {
    if (!m_running) {
        return;
    }
    if (m_status == Status::Reachable) {
        m_nextRetryInterval = m_firstRetryInterval;
        m_probeTimer.start(m_reachableInterval);
        return;
    }
    m_probeTimer.start(m_nextRetryInterval);
    m_nextRetryInterval = qMin(m_nextRetryInterval * 2, m_reachableInterval);
}

} // namespace platform
