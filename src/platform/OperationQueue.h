#pragma once

#include "platform/Operation.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace platform {

// Runs operations in the order they were added, at most maxConcurrentOperationCount of them
// between start and finish at once. Everything happens on the queue's (main) thread: the width
// bounds how many operations are in flight, not how many run code at the same moment.
//
// The queue owns the operations added to it and deletes each one (deleteLater) after it has
// finished and operationFinished() has gone out; keep a QPointer to an operation that may
// outlive your interest in it. Cancelled operations that have not started do not wait for a free
// place: they are started (and so finish) at once.
class OperationQueue : public QObject {
    Q_OBJECT

public:
    static constexpr int NoLimit = 0;

    explicit OperationQueue(QObject *parent = nullptr);
    OperationQueue(const QString &name, int maxConcurrentOperationCount, QObject *parent = nullptr);
    // Cancels what is left; operations still held are deleted with the queue.
    ~OperationQueue() override;

    QString name() const { return objectName(); }
    void setName(const QString &name) { setObjectName(name); }

    int maxConcurrentOperationCount() const { return m_maxConcurrent; }
    void setMaxConcurrentOperationCount(int count);

    // Takes ownership. An operation belongs to one queue, once.
    void addOperation(Operation *operation);

    // The operations waiting or running, in the order they were added.
    QList<Operation *> operations() const { return m_operations; }
    int operationCount() const { return int(m_operations.size()); }

    void cancelAllOperations();

Q_SIGNALS:
    void operationFinished(platform::Operation *operation);
    // The last operation has finished; the queue is empty.
    void allFinished();

private:
    void schedulePump();
    void pump();
    bool hasRoom() const;
    void forget(QObject *operation);
    void operationDidFinish(Operation *operation);

    int m_maxConcurrent = NoLimit;
    QList<Operation *> m_operations;
    // Operations whose start has been asked for, and whether each one takes up a place.
    QHash<Operation *, bool> m_started;
    int m_placesTaken = 0;
    bool m_pumpScheduled = false;
};

} // namespace platform
