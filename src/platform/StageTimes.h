#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>

namespace platform {

// Where a long piece of work spends its time, by named stage: each Scope adds the wall time of
// the block it lives in to its stage. Off (and nearly free) unless a benchmark turns it on; the
// stages are timed on whichever thread runs them, so stages of the event loop's thread add up to
// the time the loop was busy.
namespace StageTimes {

void setEnabled(bool enabled);
bool isEnabled();
void add(const char *stage, qint64 nanoseconds);
// Each stage's total in nanoseconds and how many times it ran, in the order first met.
struct Total {
    QString stage;
    qint64 nanoseconds = 0;
    qint64 count = 0;
};
QList<Total> totals();
void reset();

class Scope {
public:
    explicit Scope(const char *stage)
        : m_stage(isEnabled() ? stage : nullptr) {
        if (m_stage != nullptr) {
            m_clock.start();
        }
    }
    ~Scope() {
        if (m_stage != nullptr) {
            add(m_stage, m_clock.nsecsElapsed());
        }
    }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    const char *m_stage;
    QElapsedTimer m_clock;
};

} // namespace StageTimes

} // namespace platform
