#include "platform/Operation.h"

namespace platform {

Operation::Operation(QObject *parent)
    : QObject(parent) {}

Operation::~Operation() = default;

void Operation::start() {
    if (m_finished || m_executing) {
        return;
    }
    if (isCancelled()) {
        finish();
        return;
    }
    setExecuting(true);
    main();
    if (!isAsynchronous()) {
        finish();
    }
}

void Operation::cancel() {
    if (m_cancelled.exchange(true)) {
        return;
    }
    Q_EMIT cancelled();
}

void Operation::setExecuting(bool executing) {
    if (m_executing == executing) {
        return;
    }
    m_executing = executing;
    Q_EMIT executingChanged(executing);
}

void Operation::finish() {
    if (m_finished) {
        return;
    }
    setExecuting(false);
    m_finished = true;
    Q_EMIT finished();
}

} // namespace platform
