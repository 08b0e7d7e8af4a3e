#pragma once

#include <QObject>

#include <atomic>

namespace platform {

// One unit of work run by an OperationQueue. The queue calls start() on the operation's own
// (main) thread, through the event loop, never inside addOperation().
//
// A plain operation does its work in main() and is finished when main() returns. An asynchronous
// operation (isAsynchronous() true) stays executing after main() returns and calls finish()
// itself when its work is done, for instance when a network reply arrives. Subclasses that
// report their states themselves may override start() and cancel(); they use setExecuting() and
// finish().
class Operation : public QObject {
    Q_OBJECT

public:
    explicit Operation(QObject *parent = nullptr);
    ~Operation() override;

    bool isCancelled() const { return m_cancelled; }
    bool isExecuting() const { return m_executing; }
    bool isFinished() const { return m_finished; }

    // A cancelled operation finishes at once; otherwise it becomes executing and main() runs.
    virtual void start();

    // Marks the operation cancelled and announces it. Nothing is interrupted: an operation that
    // has not started finishes as soon as its queue starts it, one that runs decides itself
    // (isCancelled()) whether to stop early. Cancelling twice announces once.
    virtual void cancel();

Q_SIGNALS:
    void executingChanged(bool executing);
    void cancelled();
    // Emitted exactly once, when the operation has finished.
    void finished();

protected:
    virtual void main() {}
    virtual bool isAsynchronous() const { return false; }

    void setExecuting(bool executing);
    // Ends the operation: no longer executing, finished. Only the first call counts.
    void finish();

private:
    std::atomic<bool> m_cancelled = false;
    bool m_executing = false;
    bool m_finished = false;
};

} // namespace platform
