#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>

// Watches how many bytes the process holds allocated on its heap, from a thread of its own, for
// as long as it lives, and keeps the highest count seen. Under AddressSanitizer the count comes
// from the sanitizer's allocator (memory freed but held in its quarantine does not count);
// otherwise from the C library. For tests that a transfer does not hold its data in memory.
class HeapWatch {
public:
    HeapWatch();
    ~HeapWatch();

    HeapWatch(const HeapWatch &) = delete;
    HeapWatch &operator=(const HeapWatch &) = delete;

    // The highest count seen, less the count when the watch began.
    qint64 peakGrowth() const { return m_peak.load() - m_start; }

    static qint64 allocatedBytes();

private:
    qint64 m_start;
    std::atomic<qint64> m_peak;
    std::atomic<bool> m_running{true};
    std::thread m_thread;
};
