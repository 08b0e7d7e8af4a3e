#include "components/dropbox/DownloadStream.h"

#include "components/dropbox/ArgCoding.h"
#include "components/dropbox/RequestError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dropbox {

namespace {

platform::Error localFileError(const QString &path, int code) {
    return requestError(
        RequestErrorCode::LocalFile,
        QStringLiteral("Cannot download to \"%1\": %2")
            .arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(std::strerror(code))));
}

platform::Error refused(const QString &description) {
    return requestError(RequestErrorCode::RefusedDownload, description);
}

} // namespace

DownloadStream::DownloadStream(QString destination, const DownloadLimits &limits)
    : m_destination(std::move(destination))
    , m_limits(limits) {}

DownloadStream::~DownloadStream() {
    closeFile();
    if (m_created && !m_kept) {
        ::unlink(QFile::encodeName(m_destination).constData());
    }
}

bool DownloadStream::create(platform::Error *error) {
    // O_EXCL refuses any entry at the path, a dangling symbolic link included. The file is the
    // user's alone: what it holds may be private, and only its caller knows who else may read it.
    m_fd = ::open(QFile::encodeName(m_destination).constData(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        platform::Error::assign(error, localFileError(m_destination, errno));
        return false;
    }
    m_created = true;
    return true;
}

bool DownloadStream::restart(platform::Error *error) {
    m_entry.reset();
    m_result = {};
    m_received = 0;
    m_hash.reset();
    if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0) {
        platform::Error::assign(error, localFileError(m_destination, m_fd < 0 ? EBADF : errno));
        return false;
    }
    return true;
}

bool DownloadStream::takeHeaders(const QByteArray &resultHeader, qint64 contentLength,
                                 platform::Error *error) {
    platform::Error headerError;
    const QJsonObject result = ArgCoding::objectFromHeader(resultHeader, &headerError);
    std::optional<Metadata> entry =
        headerError ? std::nullopt : Metadata::fromJson(result, &headerError);
    if (!entry) {
        platform::Error::assign(error, headerError);
        return false;
    }
    if (!entry->isFile()) {
        platform::Error::assign(
            error, requestError(RequestErrorCode::MalformedReply,
                                QStringLiteral("Dropbox sent a download that is not a file.")));
        return false;
    }
    if (entry->size < 0 || entry->size > m_limits.maximumBytes) {
        platform::Error::assign(error,
                                refused(QStringLiteral("\"%1\" is larger than Kelvora downloads "
                                                       "(%2 bytes; at most %3).")
                                            .arg(entry->name)
                                            .arg(entry->size)
                                            .arg(m_limits.maximumBytes)));
        return false;
    }
    if (contentLength >= 0 && contentLength != entry->size) {
        platform::Error::assign(error, refused(QStringLiteral("The download of \"%1\" announced "
                                                              "%2 bytes, but its entry says %3.")
                                                   .arg(entry->name)
                                                   .arg(contentLength)
                                                   .arg(entry->size)));
        return false;
    }
    m_entry = std::move(entry);
    m_result = result;
    return true;
}

bool DownloadStream::write(QByteArrayView chunk, platform::Error *error) {
    if (!m_entry || m_received + chunk.size() > m_entry->size) {
        platform::Error::assign(error, refused(QStringLiteral("The download of \"%1\" goes on "
                                                              "past the %2 bytes of its entry.")
                                                   .arg(entryName())
                                                   .arg(expectedBytes())));
        return false;
    }
    const char *data = chunk.data();
    qsizetype left = chunk.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            platform::Error::assign(error,
                                    localFileError(m_destination, written < 0 ? errno : EIO));
            return false;
        }
        data += written;
        left -= written;
    }
    m_received += chunk.size();
    m_hash.addData(chunk);
    return true;
}

bool DownloadStream::complete(platform::Error *error) {
    if (!m_entry) {
        platform::Error::assign(
            error, requestError(RequestErrorCode::MalformedReply,
                                QStringLiteral("Dropbox sent a download without its entry.")));
        return false;
    }
    if (m_received != m_entry->size) {
        platform::Error::assign(
            error, requestError(RequestErrorCode::Network,
                                QStringLiteral("The download of \"%1\" ended after %2 of %3 bytes.")
                                    .arg(m_entry->name)
                                    .arg(m_received)
                                    .arg(m_entry->size)));
        return false;
    }
    if (!m_entry->contentHash.isEmpty() && m_hash.result() != m_entry->contentHash) {
        platform::Error::assign(
            error, refused(QStringLiteral("The download of \"%1\" does not match its content hash.")
                               .arg(m_entry->name)));
        return false;
    }
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) {
        platform::Error::assign(error, localFileError(m_destination, errno));
        return false;
    }
    m_kept = true;
    return true;
}

QString DownloadStream::entryName() const {
    return m_entry ? m_entry->name : QFileInfo(m_destination).fileName();
}

void DownloadStream::closeFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace dropbox
