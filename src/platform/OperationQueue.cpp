#include "platform/OperationQueue.h"

#include <QPointer>
#include <QThread>

#include <algorithm>

namespace platform {

OperationQueue::OperationQueue(QObject *parent)
    : QObject(parent) {}

OperationQueue::OperationQueue(const QString &name, int maxConcurrentOperationCount,
                               QObject *parent)
    : QObject(parent)
    , m_maxConcurrent(qMax(NoLimit, maxConcurrentOperationCount)) {
    setName(name);
}

OperationQueue::~OperationQueue() {
    const QList<Operation *> left = m_operations;
    for (Operation *operation : left) {
        disconnect(operation, nullptr, this, nullptr);
        operation->cancel();
    }
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    m_maxConcurrent = qMax(NoLimit, count);
    schedulePump();
}

void OperationQueue::addOperation(Operation *operation) {
    Q_ASSERT(operation);
    Q_ASSERT(QThread::currentThread() == thread());
    Q_ASSERT(operation->thread() == thread());
    if (!operation || m_operations.contains(operation) || operation->isFinished()) {
        return;
    }
    operation->setParent(this);
    m_operations.append(operation);
    connect(operation, &Operation::finished, this,
            [this, operation] { operationDidFinish(operation); });
    connect(operation, &Operation::cancelled, this, &OperationQueue::schedulePump,
            Qt::QueuedConnection);
    connect(operation, &QObject::destroyed, this, &OperationQueue::forget);
    schedulePump();
}

void OperationQueue::cancelAllOperations() {
    const QList<Operation *> snapshot = m_operations;
    QList<QPointer<Operation>> guarded(snapshot.cbegin(), snapshot.cend());
    for (const QPointer<Operation> &operation : guarded) {
        if (operation && !operation->isFinished()) {
            operation->cancel();
        }
    }
}

void OperationQueue::schedulePump() {
    if (m_pumpScheduled) {
        return;
    }
    m_pumpScheduled = true;
    QMetaObject::invokeMethod(this, &OperationQueue::pump, Qt::QueuedConnection);
}

bool OperationQueue::hasRoom() const {
    return m_maxConcurrent == NoLimit || m_placesTaken < m_maxConcurrent;
}

void OperationQueue::pump() {
    m_pumpScheduled = false;
    const QList<Operation *> snapshot = m_operations;
    for (Operation *operation : snapshot) {
        if (m_started.contains(operation)) {
            continue;
        }
        const bool takesPlace = !operation->isCancelled();
        if (takesPlace && !hasRoom()) {
            continue;
        }
        m_started.insert(operation, takesPlace);
        if (takesPlace) {
            ++m_placesTaken;
        }
        QMetaObject::invokeMethod(
            operation, [operation] { operation->start(); }, Qt::QueuedConnection);
    }
}

void OperationQueue::forget(QObject *object) {
    // An operation deleted from outside before it finished; only its address is used.
    const auto found = std::find_if(m_operations.cbegin(), m_operations.cend(),
                                    [object](Operation *each) { return each == object; });
    if (found == m_operations.cend()) {
        return;
    }
    Operation *operation = *found;
    m_operations.erase(found);
    if (m_started.take(operation)) {
        --m_placesTaken;
    }
    schedulePump();
    if (m_operations.isEmpty()) {
        Q_EMIT allFinished();
    }
}

void OperationQueue::operationDidFinish(Operation *operation) {
    if (!m_operations.contains(operation)) {
        return;
    }
    disconnect(operation, &QObject::destroyed, this, &OperationQueue::forget);
    m_operations.removeOne(operation);
    if (m_started.take(operation)) {
        --m_placesTaken;
    }
    Q_EMIT operationFinished(operation);
    operation->deleteLater();
    schedulePump();
    if (m_operations.isEmpty()) {
        Q_EMIT allFinished();
    }
}

} // namespace platform
