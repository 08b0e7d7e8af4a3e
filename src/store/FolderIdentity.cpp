#include "store/FolderIdentity.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr qint64 NanosecondsPerSecond = 1000000000;

} // namespace

std::optional<FolderIdentity> FolderIdentity::ofFolderAt(const QString &path) {
    struct statx status {};
    if (path.isEmpty() ||
        ::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_STATX_SYNC_AS_STAT,
                STATX_TYPE | STATX_INO | STATX_BTIME, &status) != 0 ||
        !S_ISDIR(status.stx_mode)) {
        return std::nullopt;
    }
    FolderIdentity identity;
    identity.inode = status.stx_ino;
    if ((status.stx_mask & STATX_BTIME) != 0) {
        identity.birthTime =
            qint64(status.stx_btime.tv_sec) * NanosecondsPerSecond + status.stx_btime.tv_nsec;
    }
    return identity;
}

bool FolderIdentity::isFolder(const FolderIdentity &recorded) const {
    if (birthTime && recorded.birthTime) {
        return *birthTime == *recorded.birthTime;
    }
    return inode == recorded.inode;
}
