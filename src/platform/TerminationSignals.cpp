#include "platform/TerminationSignals.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::array<int, 3> WatchedSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe between the handler and the event loop; -1 while no watcher is active.
volatile sig_atomic_t g_writeEnd = -1;
int g_readEnd = -1;
std::array<struct sigaction, WatchedSignals.size()> g_previousActions{};
std::array<bool, WatchedSignals.size()> g_installed{};

extern "C" void writeSignalNumber(int signalNumber) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a signal that the event loop has yet to read.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    errno = savedErrno;
}

bool wasIgnored(const struct sigaction &action) {
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent) {
    if (g_writeEnd != -1) {
        qWarning("Kelvora: termination signals are already watched");
        return;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Kelvora: termination signals cannot be watched: %s", strerror(errno));
        return;
    }
    g_readEnd = ends[0];
    g_writeEnd = ends[1];
    m_notifier = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    struct sigaction action {};
    action.sa_handler = writeSignalNumber;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int number : WatchedSignals)
        sigaddset(&action.sa_mask, number);
    for (std::size_t index = 0; index < WatchedSignals.size(); ++index) {
        const int number = WatchedSignals[index];
        g_installed[index] = false;
        if (::sigaction(number, nullptr, &g_previousActions[index]) != 0 ||
            wasIgnored(g_previousActions[index]))
            continue;
        g_installed[index] = ::sigaction(number, &action, nullptr) == 0;
    }
    m_restored = false;
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier)
        return;
    restorePreviousActions();
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_readEnd);
    ::close(g_writeEnd);
    g_readEnd = -1;
    g_writeEnd = -1;
}

void TerminationSignals::restorePreviousActions() {
    if (m_restored)
        return;
    m_restored = true;
    for (std::size_t index = 0; index < WatchedSignals.size(); ++index) {
        if (g_installed[index])
            ::sigaction(WatchedSignals[index], &g_previousActions[index], nullptr);
        g_installed[index] = false;
    }
}

void TerminationSignals::readSignal() {
    unsigned char byte = 0;
    ssize_t count = 0;
    do {
        count = ::read(g_readEnd, &byte, 1);
    } while (count < 0 && errno == EINTR);
    if (count != 1 || m_restored)
        return;
    restorePreviousActions();
    Q_EMIT received(int(byte));
}

} // namespace platform
