#pragma once

#include <QtGlobal>

namespace dropbox {

// How files go up. One upload request carries at most singleRequestBytes (Dropbox refuses more
// with payload_too_large); a larger file goes up in an upload session, chunkBytes per request.
struct UploadLimits {
    qint64 singleRequestBytes = qint64(150) * 1024 * 1024;
    // A multiple of the content-hash block (4 MiB), as Dropbox advises, and within the limit.
    qint64 chunkBytes = qint64(16) * 1024 * 1024;
};

} // namespace dropbox
