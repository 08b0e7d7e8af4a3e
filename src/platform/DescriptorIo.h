#pragma once

#include <QtGlobal>

namespace platform {

// Whole reads and writes at an offset of an open file, through interruptions and short counts.
// False with errno set when the file refused (EIO when it took or gave nothing without saying
// why).
bool writeAllAt(int fd, const char *data, qint64 size, qint64 offset);
bool readAllAt(int fd, char *data, qint64 size, qint64 offset);

} // namespace platform
