#include "HeapWatch.h"

#include <chrono>

#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// From the sanitizer runtime (declared here: GCC installs no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

HeapWatch::HeapWatch()
    : m_start(allocatedBytes())
    , m_peak(m_start) {
    m_thread = std::thread([this] {
        while (m_running.load()) {
            const qint64 now = allocatedBytes();
            qint64 peak = m_peak.load();
            while (now > peak && !m_peak.compare_exchange_weak(peak, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

HeapWatch::~HeapWatch() {
    m_running.store(false);
    m_thread.join();
}

qint64 HeapWatch::allocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}
