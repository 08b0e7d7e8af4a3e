#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// Turns the signals that ask a process to end (SIGTERM from a logout, a shutdown or kill; SIGINT
// from Ctrl+C in a terminal; SIGHUP when the terminal goes away) into received() on the main
// thread, so that the program ends through its own quit instead of dying where it stands. The
// handler only writes the signal's number into a pipe whose read end the event loop watches:
// nothing else is safe inside a signal handler. A signal the process was started ignoring (nohup)
// stays ignored. After the first one, all three take their previous action again, so that a
// second signal still ends a program whose quit hangs.
//
// One watcher at a time per process; its destructor puts the previous actions back.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the pipe could not be made or another watcher is active: the signals then keep
    // their previous action.
    bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // The first of the watched signals arrived (its number: SIGTERM, SIGINT or SIGHUP).
    void received(int signalNumber);

private:
    void readSignal();
    void restorePreviousActions();

    QSocketNotifier *m_notifier = nullptr;
    bool m_restored = true;
};

} // namespace platform
