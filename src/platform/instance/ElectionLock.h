#pragma once

#include <QString>

namespace platform {

// An exclusive lock on a file, held by one open file at a time (flock) until it is released or
// its process ends: a launch that was killed while holding it leaves nothing behind to judge as
// stale. Taking it writes nothing to the disk, so that no launch waits for a disk flush (the lock
// file of Qt syncs its contents to the disk, which a busy disk makes a noticeable part of a start).
class ElectionLock {
public:
    explicit ElectionLock(const QString &path);
    ~ElectionLock();
    ElectionLock(const ElectionLock &) = delete;
    ElectionLock &operator=(const ElectionLock &) = delete;

    // Waits up to timeoutMs for the lock; false when another holds it still or the file cannot be
    // opened.
    bool tryLock(int timeoutMs);
    void unlock();
    bool isLocked() const { return m_descriptor >= 0; }
    QString fileName() const { return m_path; }

private:
    QString m_path;
    int m_descriptor = -1;
};

} // namespace platform
