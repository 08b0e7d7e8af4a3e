#include "platform/FileModes.h"

#include <QByteArray>
#include <QFile>

#include <sys/stat.h>

namespace platform {

namespace FileModes {

namespace {

// The umask as the system reports it (the "Umask:" line of /proc/self/status); -1 when it cannot
// be read. Reading it there leaves it as it is, where umask() would change it for a moment under
// every other thread's feet.
int currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArrayLiteral("Umask:");
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            bool ok = false;
            const int mask = line.mid(prefix.size()).trimmed().toInt(&ok, 8);
            return ok && mask >= 0 && mask <= 0777 ? mask : -1;
        }
    }
    return -1;
}

} // namespace

int newFileMode() {
    const int mask = currentUmask();
    return mask < 0 ? Private : 0666 & ~mask;
}

int modeOf(const QString &path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return -1;
    }
    return int(status.st_mode & 07777);
}

int copyMode(int original) {
    const int usual = newFileMode();
    // The owner's own rights are not narrowed: the user goes on writing in the copy.
    return original < 0 ? usual : usual & (original | 0700);
}

int privateMode(int document) {
    return document < 0 ? Private : document & Private;
}

} // namespace FileModes

} // namespace platform
