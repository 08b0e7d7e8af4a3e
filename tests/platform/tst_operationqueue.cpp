#include "platform/OperationQueue.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>

using platform::Operation;
using platform::OperationQueue;

namespace {

// Counts how many operations are between start and finish at once.
struct Flight {
    int now = 0;
    int most = 0;
    QStringList started;
};

// An operation that waits, as a network request does, and finishes on a later turn.
class WaitingOperation : public Operation {
    Q_OBJECT

public:
    WaitingOperation(QString name, Flight *flight, int milliseconds = 5)
        : m_flight(flight)
        , m_milliseconds(milliseconds) {
        setObjectName(std::move(name));
        connect(this, &Operation::executingChanged, this, [this](bool executing) {
            m_flight->now += executing ? 1 : -1;
            m_flight->most = std::max(m_flight->most, m_flight->now);
        });
    }

    void finishNow() { finish(); }

protected:
    bool isAsynchronous() const override { return true; }
    void main() override {
        m_flight->started.append(objectName());
        if (m_milliseconds >= 0) {
            QTimer::singleShot(m_milliseconds, this, [this] { finish(); });
        }
    }

private:
    Flight *m_flight;
    int m_milliseconds;
};

class PlainOperation : public Operation {
public:
    explicit PlainOperation(int *mainCalls)
        : m_mainCalls(mainCalls) {}

protected:
    void main() override { ++*m_mainCalls; }

private:
    int *m_mainCalls;
};

} // namespace

class OperationQueueTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void widthBoundsOperationsInFlight_data();
    void widthBoundsOperationsInFlight();
    void startsOnTheEventLoopAndFinishesPlainWorkAtOnce();
    void cancelledWaitingOperationsEndWithoutWorkOrWaiting();
    void runningOperationsAreNotInterrupted();
    void cancelAfterStartIsAskedForEndsOnce();
    void operationDeletedWhileWaitingLeavesTheQueue();
};

void OperationQueueTest::widthBoundsOperationsInFlight_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("operations");
    QTest::addColumn<int>("expectedMost");
    QTest::newRow("folders, one at a time") << 1 << 4 << 1;
    QTest::newRow("uploads") << 3 << 10 << 3;
    QTest::newRow("downloads") << 6 << 10 << 6;
    QTest::newRow("fewer than the width") << 6 << 2 << 2;
    QTest::newRow("no limit") << OperationQueue::NoLimit << 8 << 8;
}

void OperationQueueTest::widthBoundsOperationsInFlight() {
    QFETCH(int, width);
    QFETCH(int, operations);
    QFETCH(int, expectedMost);
    OperationQueue queue(QStringLiteral("queue"), width);
    QSignalSpy drained(&queue, &OperationQueue::allFinished);
    QSignalSpy finished(&queue, &OperationQueue::operationFinished);
    Flight flight;
    QStringList names;
    for (int i = 0; i < operations; ++i) {
        names.append(QString::number(i));
        queue.addOperation(new WaitingOperation(names.last(), &flight));
    }
    QCOMPARE(queue.operationCount(), operations);
    QVERIFY(drained.wait(5000));
    QCOMPARE(drained.count(), 1);
    QCOMPARE(finished.count(), operations);
    QCOMPARE(flight.most, expectedMost);
    QCOMPARE(flight.started, names);
    QCOMPARE(queue.operationCount(), 0);
}

void OperationQueueTest::startsOnTheEventLoopAndFinishesPlainWorkAtOnce() {
    OperationQueue queue(QStringLiteral("q"), 1);
    QSignalSpy drained(&queue, &OperationQueue::allFinished);
    int mainCalls = 0;
    auto *first = new PlainOperation(&mainCalls);
    auto *second = new PlainOperation(&mainCalls);
    QPointer<Operation> watched = first;
    queue.addOperation(first);
    queue.addOperation(second);
    QCOMPARE(mainCalls, 0);
    QCOMPARE(queue.operations(), (QList<Operation *>{first, second}));
    QVERIFY(drained.wait(2000));
    QCOMPARE(mainCalls, 2);
    QTRY_VERIFY(watched.isNull()); // deleted once finished
}

void OperationQueueTest::cancelledWaitingOperationsEndWithoutWorkOrWaiting() {
    OperationQueue queue(QStringLiteral("folders"), 1);
    Flight flight;
    auto *running = new WaitingOperation(QStringLiteral("running"), &flight, -1);
    auto *waiting = new WaitingOperation(QStringLiteral("waiting"), &flight, -1);
    auto *later = new WaitingOperation(QStringLiteral("later"), &flight, 0);
    QSignalSpy waitingFinished(waiting, &Operation::finished);
    QSignalSpy drained(&queue, &OperationQueue::allFinished);
    queue.addOperation(running);
    queue.addOperation(waiting);
    queue.addOperation(later);
    QTRY_VERIFY(running->isExecuting());

    waiting->cancel();
    // The cancelled operation ends although the only place is taken.
    QVERIFY(waitingFinished.wait(2000));
    QVERIFY(running->isExecuting());
    QCOMPARE(queue.operations(), (QList<Operation *>{running, later}));
    QCOMPARE(flight.started, QStringList{QStringLiteral("running")});

    running->finishNow();
    QVERIFY(drained.wait(2000));
    QCOMPARE(flight.started, (QStringList{QStringLiteral("running"), QStringLiteral("later")}));
}

void OperationQueueTest::runningOperationsAreNotInterrupted() {
    OperationQueue queue(QStringLiteral("uploads"), 3);
    Flight flight;
    QList<WaitingOperation *> all;
    for (int i = 0; i < 5; ++i) {
        all.append(new WaitingOperation(QString::number(i), &flight, -1));
        queue.addOperation(all.last());
    }
    QTRY_COMPARE(flight.now, 3);
    QSignalSpy drained(&queue, &OperationQueue::allFinished);
    queue.cancelAllOperations();
    QTRY_COMPARE(queue.operationCount(), 3);
    QVERIFY(all.at(0)->isCancelled() && all.at(0)->isExecuting());
    QCOMPARE(drained.count(), 0);
    for (int i = 0; i < 3; ++i) {
        all.at(i)->finishNow();
    }
    QVERIFY(drained.count() == 1 || drained.wait(2000));
    QCOMPARE(flight.started.size(), 3);
}

void OperationQueueTest::cancelAfterStartIsAskedForEndsOnce() {
    OperationQueue queue(QStringLiteral("q"), 1);
    Flight flight;
    auto *operation = new WaitingOperation(QStringLiteral("x"), &flight);
    QSignalSpy finished(operation, &Operation::finished);
    QSignalSpy queueFinished(&queue, &OperationQueue::operationFinished);
    queue.addOperation(operation);
    // Let the queue ask for the start, then cancel before the start has run.
    QMetaObject::invokeMethod(
        operation, [operation] { operation->cancel(); }, Qt::QueuedConnection);
    QTRY_COMPARE(queueFinished.count(), 1);
    QCOMPARE(finished.count(), 1);
    QVERIFY(flight.started.isEmpty());
    QTest::qWait(20);
    QCOMPARE(queueFinished.count(), 1);
}

void OperationQueueTest::operationDeletedWhileWaitingLeavesTheQueue() {
    OperationQueue queue(QStringLiteral("q"), 1);
    Flight flight;
    auto *running = new WaitingOperation(QStringLiteral("running"), &flight, 20);
    auto *doomed = new WaitingOperation(QStringLiteral("doomed"), &flight);
    QSignalSpy drained(&queue, &OperationQueue::allFinished);
    queue.addOperation(running);
    queue.addOperation(doomed);
    delete doomed;
    QCOMPARE(queue.operationCount(), 1);
    QVERIFY(drained.wait(2000));
    QCOMPARE(flight.started, QStringList{QStringLiteral("running")});
}

QTEST_GUILESS_MAIN(OperationQueueTest)
#include "tst_operationqueue.moc"
