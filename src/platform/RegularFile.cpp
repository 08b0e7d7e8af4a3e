#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("RegularFile", text);
}

RegularFile::TestHooks &testHooks() {
    static RegularFile::TestHooks hooks;
    return hooks;
}

QString nameOf(const QString &path) {
    return QFileInfo(path).fileName();
}

// What stands there, as the user would call it.
QString kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return tr("a folder");
    if (S_ISFIFO(mode))
        return tr("a pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return tr("a device");
    if (S_ISSOCK(mode))
        return tr("a socket");
    return tr("a special file");
}

Error failure(RegularFile::ErrorCode code, const QString &description, int systemError) {
    return Error(RegularFileErrorDomain, code, description,
                 {{QStringLiteral("errno"), systemError}});
}

Error notRegular(const QString &path, mode_t mode) {
    return failure(RegularFile::NotRegular,
                   tr("“%1” is not a regular file but %2, so Kelvora does not open it.")
                       .arg(nameOf(path), kindOf(mode)),
                   S_ISDIR(mode) ? EISDIR : EINVAL);
}

Error linkRefused(const QString &path) {
    return failure(
        RegularFile::SymbolicLink,
        tr("“%1” is a symbolic link; Kelvora does not read through it.").arg(nameOf(path)), ELOOP);
}

Error systemFailure(RegularFile::ErrorCode code, const QString &path, int systemError) {
    const QString text = code == RegularFile::NotOpened ? tr("“%1” could not be opened: %2.")
                                                        : tr("“%1” could not be read: %2.");
    return failure(code, text.arg(nameOf(path), QString::fromLocal8Bit(std::strerror(systemError))),
                   systemError);
}

} // namespace

RegularFile RegularFile::openForReading(const QString &path, Links links, Error *error) {
    const QByteArray encoded = QFile::encodeName(path);
    const bool follow = links == Links::Follow;
    struct stat status {};
    if ((follow ? ::stat(encoded.constData(), &status) : ::lstat(encoded.constData(), &status)) !=
        0) {
        Error::assign(error, systemFailure(NotOpened, path, errno));
        return {};
    }
    if (S_ISLNK(status.st_mode)) {
        Error::assign(error, linkRefused(path));
        return {};
    }
    if (!S_ISREG(status.st_mode)) {
        Error::assign(error, notRegular(path, status.st_mode));
        return {};
    }
    if (testHooks().beforeOpen)
        testHooks().beforeOpen(path);
    const int fd = ::open(encoded.constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        const int code = errno;
        Error::assign(error, code == ELOOP && !follow ? linkRefused(path)
                                                      : systemFailure(NotOpened, path, code));
        return {};
    }
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int code = errno;
        ::close(fd);
        Error::assign(error, S_ISREG(status.st_mode) ? systemFailure(NotOpened, path, code)
                                                     : notRegular(path, status.st_mode));
        return {};
    }
    return RegularFile(path, fd, qint64(status.st_size), int(status.st_mode & 0777));
}

RegularFile::RegularFile(QString path, int fd, qint64 size, int permissions)
    : m_path(std::move(path))
    , m_fd(fd)
    , m_size(size)
    , m_permissions(permissions) {}

RegularFile::RegularFile(RegularFile &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_fd(std::exchange(other.m_fd, -1))
    , m_size(other.m_size)
    , m_permissions(other.m_permissions) {}

RegularFile &RegularFile::operator=(RegularFile &&other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
        m_permissions = other.m_permissions;
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<QByteArray> RegularFile::read(qsizetype maximum, Error *error) {
    if (maximum <= 0)
        return QByteArray();
    constexpr qsizetype Growth = 1024 * 1024;
    // One byte beyond the size told, so that the read that meets the end fits.
    QByteArray bytes(qBound(qsizetype(1), qsizetype(m_size) + 1, maximum), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < maximum) {
        if (filled == bytes.size())
            bytes.resize(qMin(maximum, filled + qMax(Growth, filled / 2)));
        const ssize_t count = ::read(m_fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            Error::assign(error, systemFailure(NotRead, m_path, errno));
            return std::nullopt;
        }
        if (count == 0)
            break;
        filled += qsizetype(count);
    }
    bytes.truncate(filled);
    return bytes;
}

void RegularFile::setTestHooks(TestHooks hooks) {
    testHooks() = std::move(hooks);
}

} // namespace platform
