#include "editor/RecoveryReserve.h"

#include "platform/DescriptorIo.h"
#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>

#include <utility>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RecoveryReserve {

namespace {

const QString RecoveredTextsFolderName = QStringLiteral("Recovered Texts");
const QString ShareFilePrefix = QStringLiteral("share-");

// Beyond the text itself: what is typed while saves fail, and room to spare for a text whose
// file's encoding is narrower than UTF-8.
qint64 roomFor(qint64 bytes) {
    return std::max(MinimumShareSize, bytes + bytes / 4 + (qint64(256) << 10));
}

QString describeErrno(const QString &what, int code) {
    return what + QLatin1Char(' ') + QString::fromLocal8Bit(std::strerror(code));
}

// Removes the shares of runs that ended without removing their own (they were killed): a share's
// name carries the process that made it. Once per folder and process.
void removeSharesOfEndedRuns(const QString &folder) {
    static QSet<QString> swept;
    if (swept.contains(folder))
        return;
    swept.insert(folder);
    const QStringList names = QDir(folder).entryList({ShareFilePrefix + QLatin1Char('*')},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        bool isNumber = false;
        const qint64 pid =
            name.mid(ShareFilePrefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&isNumber);
        const bool running = isNumber && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
        if (!running || pid == ::getpid())
            QFile::remove(folder + QLatin1Char('/') + name);
    }
}

QString newShareName() {
    static qint64 counter = 0;
    return ShareFilePrefix + QString::number(::getpid()) + QLatin1Char('-') +
           QString::number(++counter);
}

} // namespace

QString recoveredTextsFolder() {
    const QString reserve = platform::Sandbox::recoveryReservePath();
    return reserve.isEmpty() ? QString() : reserve + QLatin1Char('/') + RecoveredTextsFolderName;
}

Share::~Share() {
    remove();
}

void Share::remove() {
    if (!m_filePath.isEmpty())
        QFile::remove(m_filePath);
    m_filePath.clear();
    m_size = 0;
}

void Share::keepRoomFor(qint64 bytes) {
    const qint64 wanted = roomFor(bytes);
    if (!m_filePath.isEmpty() && m_size >= wanted && m_size <= 2 * wanted)
        return;
    if (m_filePath.isEmpty()) {
        const QString reserve = platform::Sandbox::recoveryReservePath();
        // The folder the copies go to is made now: at the time of need nothing may have to grow.
        if (reserve.isEmpty() ||
            !platform::Sandbox::ensureFolder(reserve + QLatin1Char('/') + RecoveredTextsFolderName))
            return;
        removeSharesOfEndedRuns(reserve);
        m_filePath = reserve + QLatin1Char('/') + newShareName();
        m_size = 0;
    }
    const int fd = ::open(QFile::encodeName(m_filePath).constData(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        KELVORA_LOG(Logger::LevelWarn,
                    describeErrno(QStringLiteral("No room kept for unsaved text:"), errno));
        m_filePath.clear();
        return;
    }
    if (wanted < m_size) {
        if (::ftruncate(fd, wanted) == 0)
            m_size = wanted;
    } else if (const int code = ::posix_fallocate(fd, 0, wanted); code == 0) {
        m_size = wanted;
        m_refusalLogged = false;
    } else {
        // What could not be had whole is given back; the share stays as it was.
        [[maybe_unused]] const int truncated = ::ftruncate(fd, m_size);
        if (!std::exchange(m_refusalLogged, true))
            KELVORA_LOG(Logger::LevelWarn,
                        describeErrno(
                            QStringLiteral("No more room could be kept for unsaved text:"), code));
    }
    ::close(fd);
    if (m_size == 0)
        remove();
}

QString Share::writeCopy(const QString &name, const QByteArray &bytes, platform::Error *error) {
    const auto failed = [error, &name](int code) {
        platform::Error::assign(
            error, platform::Error::posix(
                       code, describeErrno(QCoreApplication::translate(
                                               "RecoveryReserve",
                                               "No copy of “%1” could be written in the room "
                                               "kept for unsaved text.")
                                               .arg(name),
                                           code)));
        return QString();
    };
    if (m_filePath.isEmpty())
        return failed(ENOSPC);
    const QString folder = recoveredTextsFolder();
    if (folder.isEmpty())
        return failed(ENOENT);
    const QString copyPath =
        FileManagerAdditions::conflictPathForPath(folder + QLatin1Char('/') + name, true, error);
    if (copyPath.isNull())
        return QString();

    const int fd =
        ::open(QFile::encodeName(m_filePath).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    // Over blocks the file holds already: nothing has to be found on the disk.
    if (!platform::writeAllAt(fd, bytes.constData(), bytes.size(), 0)) {
        const int code = errno;
        ::close(fd);
        return failed(code);
    }
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return failed(code);
    }
    ::close(fd);
    if (const int code = platform::renameWithoutReplacing(m_filePath, copyPath); code != 0)
        return failed(code);
    m_filePath.clear();
    m_size = 0;
    const int folderFd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return copyPath;
}

} // namespace RecoveryReserve
