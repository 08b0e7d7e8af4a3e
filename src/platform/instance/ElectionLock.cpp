#include "platform/instance/ElectionLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int RetryIntervalMs = 10;

} // namespace

ElectionLock::ElectionLock(const QString &path)
    : m_path(path) {}

ElectionLock::~ElectionLock() {
    unlock();
}

bool ElectionLock::tryLock(int timeoutMs) {
    if (isLocked())
        return true;
    const int descriptor = ::open(QFile::encodeName(m_path).constData(),
                                  O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            m_descriptor = descriptor;
            return true;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
            break;
        QThread::msleep(RetryIntervalMs);
    }
    ::close(descriptor);
    return false;
}

void ElectionLock::unlock() {
    if (!isLocked())
        return;
    // Closing the file releases the lock; the file stays, so that no one locks a file that
    // another has just removed.
    ::close(m_descriptor);
    m_descriptor = -1;
}

} // namespace platform
