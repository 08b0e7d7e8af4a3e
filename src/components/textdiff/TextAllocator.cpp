#include "components/textdiff/TextAllocator.h"

#include <sys/mman.h>

namespace textdiff::TextBuffers {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer only watches heap buffers.
constexpr bool MapLargeBuffers = false;
#else
constexpr bool MapLargeBuffers = true;
#endif

// Smaller buffers come from the heap, which reuses freed memory anyway.
constexpr std::size_t MappedMinimum = std::size_t(256) << 10;

bool isMapped(std::size_t bytes) {
    return MapLargeBuffers && bytes >= MappedMinimum;
}

} // namespace

void *allocate(std::size_t bytes) {
    if (!isMapped(bytes))
        return ::operator new(bytes);
    void *buffer = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (buffer == MAP_FAILED)
        throw std::bad_alloc();
    return buffer;
}

void deallocate(void *buffer, std::size_t bytes) {
    if (!isMapped(bytes)) {
        ::operator delete(buffer);
        return;
    }
    munmap(buffer, bytes);
}

} // namespace textdiff::TextBuffers
