#pragma once

#include <QtGlobal>

namespace dropbox {

// What a download may cost before the client gives it up. The body goes to its file as it
// arrives, so memory does not grow with it; these bound the disk and the time a server can take.
struct DownloadLimits {
    // The largest file the client accepts, whatever its entry says.
    qint64 maximumBytes = qint64(1) << 30;
    // A download stalls when, within one window, fewer than minimumBytesPerWindow arrive (or less
    // than the rest of the file, when that is smaller), or when the reply's headers do not arrive
    // within the first window.
    int stallWindowMs = 30'000;
    qint64 minimumBytesPerWindow = 32 * 1024;
};

} // namespace dropbox
