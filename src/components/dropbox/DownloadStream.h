#pragma once

#include "components/dropbox/ContentHash.h"
#include "components/dropbox/DownloadLimits.h"
#include "components/dropbox/Metadata.h"
#include "platform/Error.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace dropbox {

// The body of one download on its way into the file its caller named. The file is made new:
// never over an existing entry, never through a symbolic link, readable and writable by the user
// alone (the caller gives it the mode it should have once it takes its place). Each chunk is
// checked against what the reply's headers promised before it is written, so a server cannot send
// more than the entry's size; the content hash is computed as the bytes pass. Unless the whole file
// arrived and matched, the file is removed when the stream goes away.
class DownloadStream {
public:
    DownloadStream(QString destination, const DownloadLimits &limits);
    ~DownloadStream();

    DownloadStream(const DownloadStream &) = delete;
    DownloadStream &operator=(const DownloadStream &) = delete;

    const QString &destination() const { return m_destination; }

    bool create(platform::Error *error);
    // Back to an empty file and no headers, for the same request sent again.
    bool restart(platform::Error *error);

    // Takes the promise of a successful reply: the entry of its Dropbox-API-Result header and its
    // Content-Length (negative when it has none). Refuses an entry that is not a file, one larger
    // than the limit, and a length that is not the entry's size.
    bool takeHeaders(const QByteArray &resultHeader, qint64 contentLength, platform::Error *error);
    bool hasHeaders() const { return m_entry.has_value(); }
    // The size the headers promised; -1 before them.
    qint64 expectedBytes() const { return m_entry ? m_entry->size : -1; }
    qint64 received() const { return m_received; }

    // Writes chunk, or refuses it when it would go past the promised size.
    bool write(QByteArrayView chunk, platform::Error *error);
    // The body ended: checks its size and hash and keeps the file.
    bool complete(platform::Error *error);
    // The reply's Dropbox-API-Result, once complete.
    const QJsonObject &result() const { return m_result; }

private:
    QString entryName() const;
    void closeFile();

    QString m_destination;
    DownloadLimits m_limits;
    int m_fd = -1;
    bool m_created = false;
    bool m_kept = false;
    std::optional<Metadata> m_entry;
    QJsonObject m_result;
    qint64 m_received = 0;
    ContentHash m_hash;
};

} // namespace dropbox
