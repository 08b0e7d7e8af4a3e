#pragma once

#include <cstddef>
#include <new>

namespace textdiff {

namespace TextBuffers {

// Large buffers (a long text held as code points) are mapped with all their pages populated in
// one go. Touched page by page, a fresh buffer costs one page fault per 4 KiB, and on long texts
// those faults took longer than the diff itself.
void *allocate(std::size_t bytes);
void deallocate(void *buffer, std::size_t bytes);

} // namespace TextBuffers

// The allocator of the library's texts and its other text-sized buffers.
template <typename T>
class TextAllocator {
public:
    using value_type = T;

    TextAllocator() = default;
    template <typename U>
    TextAllocator(const TextAllocator<U> &) {}

    T *allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T *>(TextBuffers::allocate(count * sizeof(T)));
    }
    void deallocate(T *buffer, std::size_t count) {
        TextBuffers::deallocate(buffer, count * sizeof(T));
    }

    template <typename U>
    bool operator==(const TextAllocator<U> &) const {
        return true;
    }
};

} // namespace textdiff
