#include "platform/DescriptorIo.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

namespace {

template <typename Transfer>
bool transferAll(qint64 size, Transfer transfer) {
    for (qint64 done = 0; done < size;) {
        const ssize_t count = transfer(done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            if (count == 0)
                errno = EIO;
            return false;
        }
        done += count;
    }
    return true;
}

} // namespace

bool writeAllAt(int fd, const char *data, qint64 size, qint64 offset) {
    return transferAll(size, [&](qint64 done) {
        return ::pwrite(fd, data + done, size_t(size - done), off_t(offset + done));
    });
}

bool readAllAt(int fd, char *data, qint64 size, qint64 offset) {
    return transferAll(size, [&](qint64 done) {
        return ::pread(fd, data + done, size_t(size - done), off_t(offset + done));
    });
}

} // namespace platform
